// A bitmap read row by row in the colours a JPEG can hold: grey palettes give grey rows, colour
// palettes are expanded, and transparent pixels are composed over white, since a JPEG has no
// transparency.
#pragma once

#include "BitmapReader.h"
#include "JpegSettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pxcodec {

class JpegBitmapRows {
public:
  explicit JpegBitmapRows(BitmapReader &bitmap);

  const JpegPicture &picture() const { return picture_; }
  // Reads the next row, top to bottom, into row, which holds picture().rowBytes() bytes.
  void read(uint8_t *row);
  void rewind(uint32_t y = 0) { bitmap_.rewind(y); }
  void keepFullChroma(bool full) { picture_.fullChroma = full; }

private:
  void expand(uint8_t *row) const;
  void composeOverWhite(uint8_t *row) const;

  BitmapReader &bitmap_;
  JpegPicture picture_;
  std::array<Rgba, 256> palette_; // every byte of a row can be looked up
  std::vector<uint8_t> indexes_;
};

} // namespace pxcodec
