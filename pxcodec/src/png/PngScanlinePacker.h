// Writes rows of pixels as PNG scanlines (before filtering) in a chosen encoding.
#pragma once

#include "PngColourIndex.h"
#include "PngEncoding.h"

#include <cstdint>

namespace pxcodec {

class PngScanlinePacker {
public:
  PngScanlinePacker(const PngEncoding &encoding, uint32_t width);

  // width pixels in, encoding.scanlineBytes(width) bytes out.
  void pack(const Rgba *pixels, uint8_t *scanline) const;

private:
  uint8_t sampleOf(const Rgba &pixel) const;
  void packSamples(const Rgba *pixels, uint8_t *scanline) const;

  PngEncoding encoding_;
  uint32_t width_;
  PngColourIndex palette_;
};

} // namespace pxcodec
