#include "PngRgbaRow.h"

namespace pxcodec {

void ExpandToRgba(const PictureFormat &format, const uint8_t *pixels, Rgba *out) {
  uint32_t width = format.width;
  switch (format.layout) {
  case PixelLayout::Indexed8:
    for (uint32_t x = 0; x < width; ++x)
      out[x] = pixels[x] < format.palette.size() ? format.palette[pixels[x]] : Rgba{};
    break;
  case PixelLayout::Rgb24:
    for (uint32_t x = 0; x < width; ++x, pixels += 3)
      out[x] = Rgba{pixels[0], pixels[1], pixels[2], 255};
    break;
  case PixelLayout::Rgba32:
    for (uint32_t x = 0; x < width; ++x, pixels += 4)
      out[x] = Rgba{pixels[0], pixels[1], pixels[2], pixels[3]};
    break;
  }
}

} // namespace pxcodec
