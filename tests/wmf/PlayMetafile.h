// Plays metafile bytes through WMFToBitmap and reads the bitmap back with Qt, and finds what it drew.
#pragma once

#include "Pictures.h"

#include <string>

struct Played {
  int status = -1;
  std::string error;
  TestPicture picture;
  int bitsPerPixel = 0;

  bool opaqueAt(int x, int y, uint32_t rgb) const { return picture.at(x, y) == (0xFF000000 | rgb); }
  bool transparentAt(int x, int y) const { return (picture.at(x, y) >> 24) == 0; }
};

Played PlayMetafile(const std::string &metafile);

// The bounds of a picture's drawn (mostly opaque) pixels; empty (right < left) when there are none.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box InkOf(const TestPicture &picture);
