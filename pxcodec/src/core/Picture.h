// The picture that travels between a decoder and an encoder: its size and the layout of its rows.
// Rows run top to bottom; colour bytes are in the order red, green, blue (then alpha, not premultiplied).
#pragma once

#include "CodecSettings.h"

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

  size_t bytesPerPixel() const { return layout == PixelLayout::Indexed8 ? 1 : layout == PixelLayout::Rgb24 ? 3 : 4; }
  size_t rowBytes() const { return size_t{width} * bytesPerPixel(); }
};

// Limits every decoder applies before it allocates.
inline constexpr uint32_t kMaxDimension = 1u << 20;            // pixels a side
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 30;      // pixels in all
inline constexpr uint64_t kMaxBitmapFileBytes = 0xFFFFFFFFull; // a BMP's size field is 32 bits

// Fails with PXCODEC_ERROR_LIMIT unless a width × height picture is within the limits, the caller's
// among them.
void CheckPictureSize(uint64_t width, uint64_t height, const CodecSettings &settings, const char *what);

} // namespace pxcodec
