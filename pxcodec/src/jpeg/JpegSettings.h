// The settings every JPEG the library writes shares: for colour, chroma subsampled 4:2:0 unless the
// picture asks for full chroma, and the picture's resolution in the JFIF header.
#pragma once

#include "CodecSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace pxcodec {

// The picture as the rows handed to a compressor hold it.
struct JpegPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  // JCS_GRAYSCALE (1 byte a pixel, written as a grey JPEG), JCS_RGB or JCS_EXT_RGBX (3 or 4 bytes).
  J_COLOR_SPACE rowColours = JCS_RGB;
  int rowComponents = 3;
  // Colour only: chroma at every pixel (4:4:4) rather than one sample for each 2 x 2 pixels (4:2:0).
  bool fullChroma = false;
  // Written into the JFIF header; 0 when the picture has no resolution.
  uint16_t dotsPerInchX = 0;
  uint16_t dotsPerInchY = 0;

  size_t rowBytes() const { return size_t{width} * static_cast<size_t>(rowComponents); }
};

// One quantisation table's steps (1-255) in natural order, row by row.
using JpegQuantTable = std::array<uint16_t, DCTSIZE2>;

// The steps of the luminance table and of the chroma table.
struct JpegQuantSteps {
  JpegQuantTable luminance{};
  JpegQuantTable chroma{};
};

struct JpegTrellisSettings {
  JpegQuantSteps steps;  // the tables written and quantised with
  float lambda = 0.085f; // squared error, in quantisation steps, one bit is worth
};

// Fails with PXCODEC_ERROR_LIMIT unless libjpeg can write a picture of that size.
void CheckJpegSize(const JpegPicture &picture);

} // namespace pxcodec
