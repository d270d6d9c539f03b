// Turns unfiltered PNG rows (the file's own samples, packed as stored, 16-bit samples big-endian)
// into the rows of the bitmap file: palette indices, or blue, green, red (, alpha).
#pragma once

#include "Picture.h"

#include <spng.h>

#include <array>
#include <cstdint>

namespace pxcodec {

struct PngHeader {
  spng_ihdr ihdr{};
  spng_plte plte{};
  spng_trns trns{};
  bool hasTrns = false;
  // A tRNS, bKGD or hIST chunk came before the image data; each rules out a palette after it.
  bool hasPaletteDependants = false;
};

// Samples per pixel of a PNG colour type.
unsigned PngChannels(uint8_t colourType);

class PngRowConverter {
public:
  explicit PngRowConverter(const PngHeader &header);

  // Width, height and layout of the picture; the resolution is left for the caller.
  const PictureFormat &format() const { return format_; }
  void convert(const uint8_t *samples, uint8_t *pixels) const;

private:
  uint16_t sample(const uint8_t *samples, size_t index) const;
  void convertIndexed(const uint8_t *samples, uint8_t *pixels) const;
  void convertGrey(const uint8_t *samples, uint8_t *pixels) const;
  void convertColour(const uint8_t *samples, uint8_t *pixels) const;

  PngHeader header_;
  PictureFormat format_;
  unsigned channels_ = 1;
  uint8_t greyScale_[256] = {}; // a sample of the file's bit depth (up to 8) as an 8-bit grey level
  // Each palette index as blue, green, red and alpha, for palette pictures with transparency.
  std::array<std::array<uint8_t, 4>, 256> transparentPalette_{};
};

} // namespace pxcodec
