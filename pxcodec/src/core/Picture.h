// The picture that travels between a decoder and an encoder: its size and the layout of its rows.
// Rows run top to bottom; colour bytes are in the order red, green, blue (then alpha, not premultiplied).
#pragma once

#include "PictureMetadata.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pxcodec {

enum class PixelLayout : uint8_t {
  Indexed8, // one byte per pixel, an index into the palette (grey pictures use a grey palette)
  Rgb24,    // red, green, blue
  Rgba32,   // red, green, blue, alpha
};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba &) const = default;
};

struct PictureFormat {
  uint32_t width = 0;
  uint32_t height = 0;
  PixelLayout layout = PixelLayout::Rgb24;
  std::vector<Rgba> palette;      // Indexed8 only: at most 256 opaque entries
  uint32_t pixelsPerMetreX = 0;   // 0 when the source gives no resolution
  uint32_t pixelsPerMetreY = 0;
  PictureMetadata metadata;

  size_t bytesPerPixel() const { return layout == PixelLayout::Indexed8 ? 1 : layout == PixelLayout::Rgb24 ? 3 : 4; }
  size_t rowBytes() const { return size_t{width} * bytesPerPixel(); }
};

} // namespace pxcodec
