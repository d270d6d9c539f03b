// The work files that conversions leave in a work folder, and their clean-up.
#pragma once

#include "ConversionResult.h"

#include <string>

inline constexpr const char *kIntermediateBitmap = "temp~.bmp";
inline constexpr const char *kCandidateBitmap = "dest~.bmp";
inline constexpr const char *kCandidateJpeg = "dest~.jpg";
inline constexpr const char *kCandidatePng = "dest~.png";
inline constexpr const char *kCandidateMetafile = "dest~.wmf";

// Removes the five work files from WorkFolder (a name ending in '/'), in this order: the intermediate
// bitmap, then the candidates of the optimal-format search. A name that is not a regular file is left
// alone, a file that cannot be removed stays, and nothing is reported. While another program holds the
// folder's lock (a conversion in progress), nothing is removed.
void DeleteWorkFiles(const std::string &WorkFolder);

// Makes the work file name afresh: empty, readable and writable by the user alone, and only where no
// entry of that name is (never through a link). What a stage then writes over it keeps its permissions.
bool MakeWorkFile(const std::string &name, std::string &whyNot);

// Whether name is one of the work files of WorkFolder or its lock file, by its name or as the same file.
bool IsWorkFile(const std::string &name, const std::string &WorkFolder);

// Refuses a conversion without a work folder, and one whose source or destination is a work file, which
// the conversion itself would remove or write over.
ConversionResult RefuseWorkFiles(const std::string &Source, const std::string &Dest, const std::string &WorkFolder);
