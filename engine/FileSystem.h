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

// Makes sure the data of name has reached the disk, before a caller removes the only other copy.
bool SyncFile(const std::string &name, std::string &whyNot);
