#include "PngRowConverter.h"

#include "BitmapWriter.h"

#include <algorithm>
#include <cstring>

namespace pxcodec {
namespace {

// 16-bit samples are reduced with rounding, so that 0x8080 becomes 0x80 rather than truncated.
uint8_t Reduce16(uint16_t value) { return static_cast<uint8_t>((uint32_t{value} * 255 + 32767) / 65535); }

bool PaletteHasTransparency(const PngHeader &header) {
  uint32_t entries = std::min<uint32_t>(header.trns.n_type3_entries, 256);
  return std::any_of(header.trns.type3_alpha, header.trns.type3_alpha + entries, [](uint8_t a) { return a < 255; });
}

} // namespace

unsigned PngChannels(uint8_t colourType) {
  switch (colourType) {
  case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
  case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
  case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
  default: return 1;
  }
}

PngRowConverter::PngRowConverter(const PngHeader &header) : header_(header) {
  const spng_ihdr &ihdr = header.ihdr;
  channels_ = PngChannels(ihdr.color_type);
  format_.width = ihdr.width;
  format_.height = ihdr.height;
  if (ihdr.bit_depth <= 8) {
    unsigned levels = (1u << ihdr.bit_depth) - 1;
    for (unsigned v = 0; v <= levels; ++v)
      greyScale_[v] = static_cast<uint8_t>(v * 255 / levels);
  }
  bool transparent = header.hasTrns && (ihdr.color_type != SPNG_COLOR_TYPE_INDEXED || PaletteHasTransparency(header));
  switch (ihdr.color_type) {
  case SPNG_COLOR_TYPE_INDEXED:
    if (!transparent) {
      format_.layout = PixelLayout::Indexed8;
      // Indexes past the end of a short palette show as black, so every index the file can hold has an entry.
      format_.palette.assign(size_t{1} << ihdr.bit_depth, Rgba{0, 0, 0, 255});
      for (uint32_t i = 0; i < std::min<uint32_t>(header.plte.n_entries, 256); ++i)
        format_.palette[i] = Rgba{header.plte.entries[i].red, header.plte.entries[i].green, header.plte.entries[i].blue, 255};
      if (format_.palette.size() > 256)
        format_.palette.resize(256);
    } else {
      format_.layout = PixelLayout::Rgba32;
      for (uint32_t i = 0; i < 256; ++i) {
        bool inPalette = i < header.plte.n_entries;
        const spng_plte_entry &entry = header.plte.entries[inPalette ? i : 0];
        uint8_t alpha = i < header.trns.n_type3_entries ? header.trns.type3_alpha[i] : 255;
        transparentPalette_[i] = inPalette ? std::array<uint8_t, 4>{entry.blue, entry.green, entry.red, alpha}
                                           : std::array<uint8_t, 4>{0, 0, 0, alpha};
      }
    }
    break;
  case SPNG_COLOR_TYPE_GRAYSCALE:
    format_.layout = transparent ? PixelLayout::Rgba32 : PixelLayout::Indexed8;
    if (!transparent)
      for (unsigned v = 0; v < 256; ++v)
        format_.palette.push_back(Rgba{uint8_t(v), uint8_t(v), uint8_t(v), 255});
    break;
  case SPNG_COLOR_TYPE_TRUECOLOR:
    format_.layout = transparent ? PixelLayout::Rgba32 : PixelLayout::Rgb24;
    break;
  default:
    format_.layout = PixelLayout::Rgba32;
    break;
  }
}

uint16_t PngRowConverter::sample(const uint8_t *samples, size_t index) const {
  switch (header_.ihdr.bit_depth) {
  case 16: return static_cast<uint16_t>(samples[2 * index] << 8 | samples[2 * index + 1]);
  case 8: return samples[index];
  default: {
    unsigned depth = header_.ihdr.bit_depth;
    size_t bit = index * depth;
    unsigned shift = 8 - depth - static_cast<unsigned>(bit % 8);
    return static_cast<uint16_t>((samples[bit / 8] >> shift) & ((1u << depth) - 1));
  }
  }
}

void PngRowConverter::convert(const uint8_t *samples, uint8_t *pixels) const {
  switch (header_.ihdr.color_type) {
  case SPNG_COLOR_TYPE_INDEXED: convertIndexed(samples, pixels); break;
  case SPNG_COLOR_TYPE_GRAYSCALE:
  case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: convertGrey(samples, pixels); break;
  default: convertColour(samples, pixels); break;
  }
}

void PngRowConverter::convertIndexed(const uint8_t *samples, uint8_t *pixels) const {
  uint32_t width = format_.width;
  bool wholeBytes = header_.ihdr.bit_depth == 8;
  if (format_.layout == PixelLayout::Indexed8 && wholeBytes) {
    std::memcpy(pixels, samples, width);
  } else if (format_.layout == PixelLayout::Indexed8) {
    for (uint32_t x = 0; x < width; ++x)
      pixels[x] = static_cast<uint8_t>(sample(samples, x));
  } else {
    for (uint32_t x = 0; x < width; ++x, pixels += 4)
      std::memcpy(pixels, transparentPalette_[wholeBytes ? samples[x] : sample(samples, x)].data(), 4);
  }
}

void PngRowConverter::convertGrey(const uint8_t *samples, uint8_t *pixels) const {
  bool wide = header_.ihdr.bit_depth == 16;
  auto level = [&](uint16_t value) { return wide ? Reduce16(value) : greyScale_[value]; };
  uint32_t width = format_.width;
  if (format_.layout == PixelLayout::Indexed8 && header_.ihdr.bit_depth == 8) {
    std::memcpy(pixels, samples, width);
    return;
  }
  if (format_.layout == PixelLayout::Indexed8) {
    for (uint32_t x = 0; x < width; ++x)
      pixels[x] = level(sample(samples, x));
    return;
  }
  bool alphaChannel = channels_ == 2;
  for (uint32_t x = 0; x < width; ++x, pixels += 4) {
    uint16_t grey = sample(samples, size_t{x} * channels_);
    pixels[0] = pixels[1] = pixels[2] = level(grey);
    if (alphaChannel)
      pixels[3] = level(sample(samples, size_t{x} * 2 + 1));
    else
      pixels[3] = grey == header_.trns.gray ? 0 : 255;
  }
}

void PngRowConverter::convertColour(const uint8_t *samples, uint8_t *pixels) const {
  bool alphaChannel = channels_ == 4;
  bool colourKey = !alphaChannel && format_.layout == PixelLayout::Rgba32;
  uint32_t width = format_.width;
  if (header_.ihdr.bit_depth == 8 && !colourKey) {
    ToBitmapOrder(format_.layout, samples, pixels, width);
    return;
  }
  bool wide = header_.ihdr.bit_depth == 16;
  auto level = [&](uint16_t value) { return wide ? Reduce16(value) : static_cast<uint8_t>(value); };
  for (uint32_t x = 0; x < width; ++x) {
    size_t first = size_t{x} * channels_;
    uint16_t r = sample(samples, first), g = sample(samples, first + 1), b = sample(samples, first + 2);
    *pixels++ = level(b);
    *pixels++ = level(g);
    *pixels++ = level(r);
    if (alphaChannel)
      *pixels++ = level(sample(samples, first + 3));
    else if (colourKey)
      *pixels++ = r == header_.trns.red && g == header_.trns.green && b == header_.trns.blue ? 0 : 255;
  }
}

} // namespace pxcodec
