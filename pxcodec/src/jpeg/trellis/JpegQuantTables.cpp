#include "JpegQuantTables.h"

#include <algorithm>
#include <span>

namespace pxcodec {
namespace {

// N. Robidoux's table for ImageMagick, at quality 50, for luminance and chroma alike.
constexpr JpegQuantTable kRobidoux = {
    16, 16, 16, 18, 25, 37, 56, 85,
    16, 17, 20, 27, 34, 40, 53, 75,
    16, 20, 24, 31, 43, 62, 91, 135,
    18, 27, 31, 40, 53, 74, 106, 156,
    25, 34, 43, 53, 69, 94, 131, 189,
    37, 40, 62, 74, 94, 124, 169, 238,
    56, 53, 91, 106, 131, 169, 226, 311,
    85, 75, 135, 156, 189, 238, 311, 418};

// The standard's example luminance table (Annex K), libjpeg's own, at quality 50.
constexpr JpegQuantTable kAnnexKLuminance = {
    16, 11, 10, 16, 24, 40, 51, 61,
    12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56,
    14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77,
    24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103, 99};

constexpr JpegQuantTable Flat() {
  JpegQuantTable table{};
  table.fill(16);
  return table;
}

constexpr int kTopQuality = 100;

struct ScalePoint {
  int quality;
  int percent;
};

// The coarsest scale of the table at which the trellis encoder's files of the benchmark pictures of
// a kind still reach the SSIM of libjpeg's files at the quality (bench/jpeg-tables); for the palette
// picture among the full-chroma ones, ImageMagick's PSNR at the quality less 0.5 dB. The grey
// pictures are the photographs in grey. Below the first quality the scale grows as libjpeg's does;
// between two, along a straight line.
constexpr ScalePoint kSubsampledScale[] = {{30, 105}, {40, 82}, {50, 66}, {60, 53}, {75, 36},
                                           {85, 23},  {90, 16}, {95, 8},  {98, 2},  {100, 0}};
// Where the full-chroma scale leaves out a quality measured (40, 60, 70), the screenshot's SSIM, which
// falls off cliffs as the step of its dark flat background crosses a level, let it be coarser than
// the line between its neighbours.
constexpr ScalePoint kFullChromaScale[] = {{30, 415}, {50, 259}, {75, 209}, {85, 146},
                                           {90, 103}, {95, 53},  {98, 21},  {100, 0}};
constexpr ScalePoint kGreyScale[] = {{30, 139}, {40, 106}, {50, 84}, {60, 67}, {75, 40},
                                     {85, 24},  {90, 15},  {95, 7},  {98, 3},  {100, 0}};

struct TableScale {
  JpegQuantTable table;
  std::span<const ScalePoint> points;
};

// Photographs; pictures whose chroma is kept at full resolution; grey pictures. Of the published
// tables measured, these need the fewest bytes at one scale for all pictures of their kind.
constexpr TableScale kSubsampled{kRobidoux, kSubsampledScale};
constexpr TableScale kFullChroma{Flat(), kFullChromaScale};
constexpr TableScale kGrey{kAnnexKLuminance, kGreyScale};

int PercentAt(std::span<const ScalePoint> points, int quality) {
  quality = std::clamp(quality, 1, 100);
  const ScalePoint &first = points.front();
  if (quality < first.quality)
    return first.percent * jpeg_quality_scaling(quality) / jpeg_quality_scaling(first.quality);
  auto next = std::find_if(points.begin(), points.end(), [&](const ScalePoint &point) { return point.quality >= quality; });
  if (next->quality == quality)
    return next->percent;
  const ScalePoint &before = *(next - 1);
  return before.percent + (next->percent - before.percent) * (quality - before.quality) / (next->quality - before.quality);
}

} // namespace

JpegQuantTable ScaleQuantTable(const JpegQuantTable &base, int percent) {
  JpegQuantTable scaled;
  for (size_t i = 0; i < scaled.size(); ++i)
    scaled[i] = static_cast<uint16_t>(std::clamp((long{base[i]} * percent + 50) / 100, 1L, 255L));
  return scaled;
}

JpegQuantSteps TrellisQuantSteps(int quality, const JpegPicture &picture) {
  const TableScale &scale = picture.rowComponents == 1 ? kGrey : picture.fullChroma ? kFullChroma : kSubsampled;
  JpegQuantTable steps = ScaleQuantTable(scale.table, PercentAt(scale.points, quality));
  return {steps, steps};
}

JpegTrellisSettings TrellisSettings(int quality, const JpegPicture &picture) {
  JpegTrellisSettings settings{TrellisQuantSteps(quality, picture)};
  if (quality >= kTopQuality)
    settings.lambda = 0;
  return settings;
}

} // namespace pxcodec
