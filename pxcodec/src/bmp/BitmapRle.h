// Decodes run-length coded bitmaps: RLE4, RLE8 and OS/2's RLE24. Their codes may jump ahead over any
// number of pixels and rows, so the format gives no way to produce rows one at a time: the picture is
// decoded whole into memory, one byte per pixel for palette indices or three (red, green, blue) for
// RLE24, rows kept in the bitmap's bottom-up order. Pixels the codes jump over stay undefined and are
// listed as spans, unless the codes are read forgivingly: then they keep colour 0.
#pragma once

#include "BitmapHeader.h"
#include "ByteSource.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

// Pixels numbered row by row from the bottom-left one: [begin, end).
struct PixelSpan {
  uint64_t begin = 0;
  uint64_t end = 0;
};

struct RlePicture {
  size_t pixelBytes = 1;
  std::vector<uint8_t> pixels;
  std::vector<PixelSpan> undefined; // in increasing order, none touching another
};

RlePicture DecodeRle(ByteSource &source, const BitmapHeader &header, const BitmapLeniency &leniency);

} // namespace pxcodec
