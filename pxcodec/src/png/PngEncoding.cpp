#include "PngEncoding.h"

#include "PngColourIndex.h"
#include "PngRgbaRow.h"

#include <algorithm>
#include <bitset>

namespace pxcodec {
namespace {

bool IsGrey(const Rgba &colour) { return colour.r == colour.g && colour.g == colour.b; }
bool SameColour(const Rgba &a, const Rgba &b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The lowest depth at which every grey level used is exact (a level of depth d is a multiple of 255 / (2^d - 1)).
uint8_t GreyDepth(const std::bitset<256> &levels) {
  for (uint8_t depth : {1, 2, 4}) {
    unsigned step = 255 / ((1u << depth) - 1);
    bool exact = true;
    for (unsigned level = 0; level < 256 && exact; ++level)
      exact = !levels[level] || level % step == 0;
    if (exact)
      return depth;
  }
  return 8;
}

uint8_t PaletteDepth(size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

enum class Transparency { None, ColourKey, Alpha };

// What a pass over the picture learns: whether it is grey, how its pixels use alpha, and its colours
// while there are few enough for a palette.
class ColourCensus {
public:
  explicit ColourCensus(bool sourceHasAlpha) : sourceHasAlpha_(sourceHasAlpha) {}

  void count(const Rgba *pixels, uint32_t width, uint32_t row) {
    for (uint32_t x = 0; x < width; ++x) {
      const Rgba &pixel = pixels[x];
      if (grey_ && !IsGrey(pixel))
        grey_ = false;
      else if (grey_)
        greyLevels_[pixel.r] = true;
      if (!tooManyColours_ && !(haveLast_ && pixel == last_)) {
        tooManyColours_ = !colours_.insert(pixel);
        last_ = pixel;
        haveLast_ = true;
      }
      if (sourceHasAlpha_)
        countAlpha(pixel, row);
    }
  }

  // True once further rows cannot change the choice.
  bool settled() const { return tooManyColours_ && !grey_ && (!sourceHasAlpha_ || partialAlpha_); }

  // The colour key, if one would serve, is checked against the opaque pixels above the row where
  // the first transparent pixel was found; only those rows need reading again.
  bool needsKeyCheckUpTo(uint32_t &row) const {
    row = keyRow_;
    return transparency() == Transparency::ColourKey;
  }
  void checkKey(const Rgba *pixels, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x)
      keyClash_ = keyClash_ || (pixels[x].a == 255 && SameColour(pixels[x], *key_));
  }

  PngEncoding encoding() const {
    Transparency transparency = this->transparency();
    PngEncoding encoding;
    if (grey_ && transparency != Transparency::Alpha) {
      encoding.colourType = PngColourType::Grey;
      encoding.bitDepth = GreyDepth(greyLevels_);
    } else if (grey_) {
      encoding.colourType = PngColourType::GreyAlpha;
    } else {
      encoding.colourType =
          transparency == Transparency::Alpha ? PngColourType::TruecolourAlpha : PngColourType::Truecolour;
    }
    if (transparency == Transparency::ColourKey)
      encoding.colourKey = *key_;
    size_t bitsPerPixel = encoding.channels() * encoding.bitDepth;
    if (!tooManyColours_ && PaletteDepth(colours_.colours().size()) < bitsPerPixel)
      return paletteEncoding();
    return encoding;
  }

private:
  void countAlpha(const Rgba &pixel, uint32_t row) {
    if (pixel.a == 255) {
      keyClash_ = keyClash_ || (key_ && SameColour(pixel, *key_));
    } else if (pixel.a != 0) {
      partialAlpha_ = true;
    } else if (!key_) {
      key_ = pixel;
      keyRow_ = row;
    } else if (!SameColour(pixel, *key_)) {
      manyTransparentColours_ = true;
    }
  }

  Transparency transparency() const {
    if (!key_ && !partialAlpha_)
      return Transparency::None;
    if (key_ && !partialAlpha_ && !manyTransparentColours_ && !keyClash_)
      return Transparency::ColourKey;
    return Transparency::Alpha;
  }

  // Entries that are not opaque go first, so that the transparency chunk stops where they end.
  PngEncoding paletteEncoding() const {
    PngEncoding encoding;
    encoding.colourType = PngColourType::Palette;
    encoding.palette = colours_.colours();
    std::stable_partition(encoding.palette.begin(), encoding.palette.end(), [](const Rgba &c) { return c.a < 255; });
    encoding.bitDepth = PaletteDepth(encoding.palette.size());
    return encoding;
  }

  bool sourceHasAlpha_;
  bool grey_ = true;
  std::bitset<256> greyLevels_;
  PngColourIndex colours_;
  bool tooManyColours_ = false;
  Rgba last_;
  bool haveLast_ = false;
  bool partialAlpha_ = false;
  std::optional<Rgba> key_; // the first fully transparent pixel's colour
  uint32_t keyRow_ = 0;
  bool manyTransparentColours_ = false;
  bool keyClash_ = false;
};

} // namespace

unsigned PngEncoding::channels() const {
  switch (colourType) {
  case PngColourType::Truecolour: return 3;
  case PngColourType::GreyAlpha: return 2;
  case PngColourType::TruecolourAlpha: return 4;
  default: return 1;
  }
}

PngEncoding ChooseEncoding(BitmapReader &reader) {
  const PictureFormat &format = reader.format();
  ColourCensus census(format.layout == PixelLayout::Rgba32);
  std::vector<uint8_t> row(format.rowBytes());
  std::vector<Rgba> pixels(format.width);
  for (uint32_t y = 0; y < format.height && !census.settled(); ++y) {
    reader.readRow(row.data());
    ExpandToRgba(format, row.data(), pixels.data());
    census.count(pixels.data(), format.width, y);
  }
  reader.rewind();
  uint32_t keyRow = 0;
  if (census.needsKeyCheckUpTo(keyRow)) {
    for (uint32_t y = 0; y <= keyRow; ++y) {
      reader.readRow(row.data());
      ExpandToRgba(format, row.data(), pixels.data());
      census.checkKey(pixels.data(), format.width);
    }
    reader.rewind();
  }
  return census.encoding();
}

} // namespace pxcodec
