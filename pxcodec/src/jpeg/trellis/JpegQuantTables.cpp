#include "JpegQuantTables.h"

#include <algorithm>

namespace pxcodec {
namespace {

struct Line {
  double base; // the step of the DC coefficient at quality 50
  double rise; // the step grows by base x rise for each frequency, across and down
};

constexpr Line kLuminance{16, 0.2};
constexpr Line kChroma{17, 0.1};

JpegQuantTable TableOf(const Line &line) {
  JpegQuantTable table;
  for (int v = 0; v < DCTSIZE; ++v)
    for (int u = 0; u < DCTSIZE; ++u)
      table[size_t(v * DCTSIZE + u)] = static_cast<uint16_t>(line.base * (1 + line.rise * (u + v)) + 0.5);
  return table;
}

} // namespace

JpegQuantTable ScaleQuantTable(const JpegQuantTable &base, int percent) {
  JpegQuantTable scaled;
  for (size_t i = 0; i < scaled.size(); ++i)
    scaled[i] = static_cast<uint16_t>(std::clamp((long{base[i]} * percent + 50) / 100, 1L, 255L));
  return scaled;
}

JpegQuantSteps TrellisQuantSteps(int quality) {
  int percent = jpeg_quality_scaling(quality);
  return {ScaleQuantTable(TableOf(kLuminance), percent), ScaleQuantTable(TableOf(kChroma), percent)};
}

} // namespace pxcodec
