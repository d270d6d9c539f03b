// The copy that stands for a conversion wherever both sides are bitmaps.
#pragma once

#include "NewFile.h"

#include <string>

// Copies the bitmap file source to target as a complete new file (see NewFile): nothing is written
// unless the source is a whole bitmap (CheckBitmapFile) that stays the same, in size and modification
// time, while it is copied. Without replacing, an existing target is never touched. On failure, why.
bool CopyBitmapFile(const std::string &source, const std::string &target, NewFile::Publishing publishing,
                    std::string &whyNot);
