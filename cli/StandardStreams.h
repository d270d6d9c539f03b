// Pictures read from standard input and written to standard output, through files of the work folder,
// since the codecs read and write named files.
#pragma once

#include <string>

// Copies all of standard input into file. False, with why, when it cannot be read or the file written.
bool SaveStandardInput(const std::string &file, std::string &whyNot);

// The extension of the kind whose signature the file starts with: ".bmp", ".jpg", ".png" or ".wmf";
// empty for none of them.
std::string ExtensionBySignature(const std::string &file);

// Copies the file to standard output. False, with why, when it cannot; a reader that has gone ends the
// program quietly.
bool SendToStandardOutput(const std::string &file, std::string &whyNot);
