// Source names listed in a file by another program, such as find.
#pragma once

#include <string>
#include <vector>

// Appends the names in file ("-" for standard input): one a line or, when nullSeparated, each ended by
// NUL, as find -print0 writes them. Names are kept byte for byte; empty ones are left out. False, with
// why, when the file cannot be read.
bool ReadNameList(const std::string &file, bool nullSeparated, std::vector<std::string> &names, std::string &whyNot);
