// Whether a file is a whole Windows bitmap, as far as its headers tell: the signature, a header of a
// known size, and a file long enough for the pixel data the headers declare. A file cut short, as one
// still being written is, fails.
#pragma once

#include <cstdint>
#include <string>

// Reads the headers of the bitmap open as fd, of fileBytes bytes. False, with why, when the file is not
// a bitmap or holds less than its headers declare; name is what the reason calls it.
bool CheckBitmapFile(int fd, uint64_t fileBytes, const std::string &name, std::string &whyNot);
