// Rows of pixels from one byte order into another: the picture's red-first rows, a bitmap's blue-first
// ones, Qt's 32-bit pixels, and palette indices expanded into colours. Each order is named by where
// its channels sit in a pixel's bytes, so that one loop serves every pair of orders; rows may be
// converted in place when both orders take the same bytes a pixel.
#pragma once

#include "Picture.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace pxcodec {

struct PixelBytes {
  uint8_t size;
  int8_t red, green, blue, alpha; // the byte of each channel; -1 for a channel the order does not hold
};

inline constexpr PixelBytes kRgbBytes{3, 0, 1, 2, -1};
inline constexpr PixelBytes kBgrBytes{3, 2, 1, 0, -1};
inline constexpr PixelBytes kRgbaBytes{4, 0, 1, 2, 3};
inline constexpr PixelBytes kBgraBytes{4, 2, 1, 0, 3};
inline constexpr PixelBytes kGreyBytes{1, 0, -1, -1, -1}; // a grey level, taken from red
// A QRgb (0xAARRGGBB) as memory holds it.
inline constexpr PixelBytes kQRgbBytes = std::endian::native == std::endian::little ? PixelBytes{4, 2, 1, 0, 3}
                                                                                    : PixelBytes{4, 1, 2, 3, 0};

static_assert(sizeof(Rgba) == 4 && alignof(Rgba) == 1, "Rgba pixels are laid out as kRgbaBytes");

namespace detail {

template <PixelBytes To> inline void PutPixel(uint8_t *to, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  to[To.red] = r;
  if constexpr (To.green >= 0)
    to[To.green] = g;
  if constexpr (To.blue >= 0)
    to[To.blue] = b;
  if constexpr (To.alpha >= 0)
    to[To.alpha] = a;
}

} // namespace detail

// Pixels of width in the order From into the order To; an order without alpha reads as opaque.
template <PixelBytes From, PixelBytes To> void ConvertPixels(const uint8_t *from, uint8_t *to, size_t width) {
  static_assert(From.green >= 0 && From.blue >= 0, "colours come from an order that holds them");
  for (size_t x = 0; x < width; ++x, from += From.size, to += To.size) {
    uint8_t r = from[From.red], g = from[From.green], b = from[From.blue];
    uint8_t a = From.alpha >= 0 ? from[From.alpha] : 255;
    detail::PutPixel<To>(to, r, g, b, a);
  }
}

// Palette indices of width into their colours in the order To; the caller has checked every index.
template <PixelBytes To> void ExpandIndices(const uint8_t *indices, const Rgba *palette, uint8_t *to, size_t width) {
  for (size_t x = 0; x < width; ++x, to += To.size) {
    const Rgba &colour = palette[indices[x]];
    detail::PutPixel<To>(to, colour.r, colour.g, colour.b, colour.a);
  }
}

} // namespace pxcodec
