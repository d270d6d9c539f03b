// Decodes run-length coded bitmaps: RLE4, RLE8 and OS/2's RLE24. Their codes run row by row from the
// bottom one and only move forward, though they may jump over any number of pixels and rows. The
// codes are checked once when the bitmap is opened, noting where each row's codes begin; each row is
// then decoded on its own from there, so a picture of any size takes memory for one row whatever
// order its rows are read in. Pixels the codes jump over stay undefined, unless the codes are read
// forgivingly: then they keep colour 0.
#pragma once

#include "BitmapHeader.h"
#include "ByteSource.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

class RleRows {
public:
  // Checks every code; fails as the bitmap reader does for a broken or truncated picture.
  RleRows(ByteSource &source, const BitmapHeader &header, const BitmapLeniency &leniency);

  // One palette index a pixel, or red, green, blue for RLE24.
  size_t pixelBytes() const { return header_.encoding == BitmapEncoding::Rle24 ? 3 : 1; }
  // Whether the codes leave a pixel undefined anywhere.
  bool leavesUndefined() const { return leavesUndefined_; }

  // Decodes the stored row (0 at the bottom) into pixels, width x pixelBytes() bytes, and sets
  // defined[x] to 1 for each pixel the codes give and to 0 for the others.
  void decodeRow(uint32_t row, uint8_t *pixels, uint8_t *defined);

private:
  // Where the codes of a row begin, and the column the first of them starts at.
  struct RowStart {
    uint64_t offset = 0;
    uint64_t x = 0;
  };

  ByteSource &source_;
  BitmapHeader header_;
  BitmapLeniency leniency_;
  std::vector<RowStart> starts_; // one a row, then one for the end of the codes
  bool leavesUndefined_ = false;
};

} // namespace pxcodec
