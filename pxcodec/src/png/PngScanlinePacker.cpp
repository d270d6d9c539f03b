#include "PngScanlinePacker.h"

#include "CodecError.h"

#include <cstring>

namespace pxcodec {

PngScanlinePacker::PngScanlinePacker(const PngEncoding &encoding, uint32_t width) : encoding_(encoding), width_(width) {
  for (const Rgba &colour : encoding.palette)
    palette_.insert(colour);
}

// The one sample of a grey or palette pixel, at the encoding's bit depth.
uint8_t PngScanlinePacker::sampleOf(const Rgba &pixel) const {
  if (encoding_.colourType == PngColourType::Grey)
    return static_cast<uint8_t>(pixel.r * ((1u << encoding_.bitDepth) - 1) / 255);
  std::optional<uint8_t> index = palette_.find(pixel);
  if (!index)
    Fail(PXCODEC_ERROR_INTERNAL, "a pixel's colour is missing from the PNG palette");
  return *index;
}

void PngScanlinePacker::packSamples(const Rgba *pixels, uint8_t *scanline) const {
  unsigned depth = encoding_.bitDepth;
  std::memset(scanline, 0, encoding_.scanlineBytes(width_));
  for (uint32_t x = 0; x < width_; ++x) {
    size_t bit = size_t{x} * depth;
    scanline[bit / 8] |= static_cast<uint8_t>(sampleOf(pixels[x]) << (8 - depth - bit % 8));
  }
}

void PngScanlinePacker::pack(const Rgba *pixels, uint8_t *scanline) const {
  switch (encoding_.colourType) {
  case PngColourType::Grey:
  case PngColourType::Palette: packSamples(pixels, scanline); break;
  case PngColourType::GreyAlpha:
    for (uint32_t x = 0; x < width_; ++x, scanline += 2) {
      scanline[0] = pixels[x].r;
      scanline[1] = pixels[x].a;
    }
    break;
  case PngColourType::Truecolour:
    for (uint32_t x = 0; x < width_; ++x, scanline += 3) {
      scanline[0] = pixels[x].r;
      scanline[1] = pixels[x].g;
      scanline[2] = pixels[x].b;
    }
    break;
  case PngColourType::TruecolourAlpha: std::memcpy(scanline, pixels, size_t{width_} * 4); break;
  }
}

} // namespace pxcodec
