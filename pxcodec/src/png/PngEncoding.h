// The form a picture takes in a PNG file: the smallest colour type and bit depth that hold every
// pixel exactly, found by a pass over the picture.
#pragma once

#include "BitmapReader.h"
#include "Picture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pxcodec {

enum class PngColourType : uint8_t { Grey = 0, Truecolour = 2, Palette = 3, GreyAlpha = 4, TruecolourAlpha = 6 };

struct PngEncoding {
  PngColourType colourType = PngColourType::Truecolour;
  uint8_t bitDepth = 8;
  std::vector<Rgba> palette;     // Palette only: entries that are not opaque come first
  std::optional<Rgba> colourKey; // Grey or Truecolour: the one colour that stands for transparent pixels

  unsigned channels() const;
  size_t scanlineBytes(uint32_t width) const { return (size_t{width} * channels() * bitDepth + 7) / 8; }
  // Bytes per complete pixel, at least one, as filters count them.
  size_t filterStep() const { return (channels() * bitDepth + 7) / 8; }
  // Per-row filters pay off only on whole-byte samples of continuous tone.
  bool filtersRows() const { return colourType != PngColourType::Palette && bitDepth >= 8; }
};

// Reads the picture from the top (rewinding the reader when done) and picks its encoding.
PngEncoding ChooseEncoding(BitmapReader &reader);

} // namespace pxcodec
