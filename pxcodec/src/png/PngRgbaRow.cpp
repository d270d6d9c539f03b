#include "PngRgbaRow.h"

#include "PixelRows.h"

namespace pxcodec {

void ExpandToRgba(const PictureFormat &format, const uint8_t *pixels, Rgba *out) {
  uint32_t width = format.width;
  switch (format.layout) {
  case PixelLayout::Indexed8:
    for (uint32_t x = 0; x < width; ++x)
      out[x] = pixels[x] < format.palette.size() ? format.palette[pixels[x]] : Rgba{};
    break;
  case PixelLayout::Rgb24: ConvertPixels<kRgbBytes, kRgbaBytes>(pixels, reinterpret_cast<uint8_t *>(out), width); break;
  case PixelLayout::Rgba32: ConvertPixels<kRgbaBytes, kRgbaBytes>(pixels, reinterpret_cast<uint8_t *>(out), width); break;
  }
}

} // namespace pxcodec
