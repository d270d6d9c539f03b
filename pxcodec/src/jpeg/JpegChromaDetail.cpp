#include "JpegChromaDetail.h"

#include <algorithm>
#include <array>
#include <vector>

namespace pxcodec {
namespace {

constexpr uint32_t kSampledRowPairs = 64;
// Mean squared chroma lost per pixel above which subsampling costs more than it saves. Photographs
// measure below 5, screenshots above 12 and dithered palette pictures far above.
constexpr double kMostChromaLost = 8.0;

struct Chroma {
  double cb = 0;
  double cr = 0;
};

// JFIF's colour transform, without the offset of 128, which a mean takes away.
Chroma ChromaOf(const uint8_t *pixel) {
  double r = pixel[0], g = pixel[1], b = pixel[2];
  return {-0.168736 * r - 0.331264 * g + 0.5 * b, 0.5 * r - 0.418688 * g - 0.081312 * b};
}

double SquaredDistance(const Chroma &a, const Chroma &b) {
  return (a.cb - b.cb) * (a.cb - b.cb) + (a.cr - b.cr) * (a.cr - b.cr);
}

// The chroma lost in the 2 x 2 blocks of two rows; an odd last column is left out.
double ChromaLostInRowPair(const uint8_t *top, const uint8_t *bottom, uint32_t width, int components) {
  double lost = 0;
  for (uint32_t x = 0; x + 1 < width; x += 2) {
    size_t at = size_t{x} * components;
    std::array<Chroma, 4> block = {ChromaOf(top + at), ChromaOf(top + at + components), ChromaOf(bottom + at),
                                   ChromaOf(bottom + at + components)};
    Chroma mean;
    for (const Chroma &chroma : block) {
      mean.cb += chroma.cb / 4;
      mean.cr += chroma.cr / 4;
    }
    for (const Chroma &chroma : block)
      lost += SquaredDistance(chroma, mean);
  }
  return lost;
}

} // namespace

double MeasureChromaLostBySubsampling(JpegBitmapRows &rows) {
  const JpegPicture &picture = rows.picture();
  uint32_t pairs = picture.height / 2;
  if (picture.rowComponents < 3 || pairs == 0 || picture.width < 2)
    return 0;
  uint32_t sampled = std::min(pairs, kSampledRowPairs);
  std::vector<uint8_t> top(picture.rowBytes()), bottom(picture.rowBytes());
  double lost = 0;
  for (uint32_t sample = 0; sample < sampled; ++sample) {
    uint32_t pair = static_cast<uint32_t>(uint64_t{sample} * pairs / sampled);
    rows.rewind(2 * pair);
    rows.read(top.data());
    rows.read(bottom.data());
    lost += ChromaLostInRowPair(top.data(), bottom.data(), picture.width, picture.rowComponents);
  }
  rows.rewind();
  return lost / (double(sampled) * 2 * (picture.width / 2 * 2));
}

JpegChromaChoice ChooseJpegChroma(JpegBitmapRows &rows) { return {MeasureChromaLostBySubsampling(rows) > kMostChromaLost}; }

} // namespace pxcodec
