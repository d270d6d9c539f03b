// The few file-system operations the engine needs, on names as bytes.
#pragma once

#include <string>

bool IsRegularFile(const std::string &name);
// Whether any entry of that name exists (a dangling link included).
bool Exists(const std::string &name);

// Whether two names denote the same existing file, however each is spelt.
bool IsSameFile(const std::string &first, const std::string &second);

// Removes name if it is a regular file. True when no such file is left; on failure, why.
bool RemoveRegularFile(const std::string &name, std::string &whyNot);

// Copies source to target: the copy is written under a temporary name in the target's folder and moved
// into place once complete, so a target is only ever replaced by a whole copy. Without replacing, an
// existing target is never touched. On failure, why, and nothing is left behind.
enum class CopyMode { WithoutReplacing, Replacing };
bool CopyFile(const std::string &source, const std::string &target, CopyMode mode, std::string &whyNot);

// Makes sure the data of name has reached the disk, before a caller removes the only other copy.
bool SyncFile(const std::string &name, std::string &whyNot);
