#include "JpegQuantTables.h"

#include <algorithm>
#include <cmath>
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

// What a quality means for a kind of picture: the table's scale (in tenths of libjpeg's percent),
// how far the table is flattened (each step s becomes first x (s / first) to this power, first
// being its lowest frequency's step: 1 keeps the table, 0 makes every step the first), and the
// trellis's lambda.
struct ScalePoint {
  int quality;
  int permille;
  double exponent = 1;
  float lambda = JpegTrellisSettings{}.lambda;
};

// The coarsest scale of the table (to a tenth of a percent) at which the trellis encoder's files of
// the benchmark pictures of a kind still reach the SSIM of libjpeg's files at the quality
// (bench/jpeg-tables; for photographs at 90 a little finer, as the whole 12-megapixel photograph
// needs, of which the benchmark measures a crop); for the palette picture among the full-chroma
// ones, ImageMagick's PSNR at the quality less 0.5 dB. The grey pictures are the photographs in
// grey. Below the first quality the scale grows as libjpeg's does; between two, every setting runs
// along a straight line, and a quality has a point of its own wherever that line came out coarser
// than one of the pictures needs. At the top quality every step is 1 and each coefficient is rounded to its
// nearest step (lambda 0).
// For photographs the table's shape and lambda at each quality are, of those measured (exponents
// 0.375 to 1, lambdas 0 to 0.15), the ones that need the fewest bytes at that one scale; the higher
// the quality, the more the fine texture decides the SSIM, and the flatter the table and the
// smaller the lambda that keep it.
constexpr ScalePoint kSubsampledScale[] = {
    {30, 1059},
    {35, 916},
    {36, 887},
    {37, 872},
    {38, 851},
    {39, 824},
    {40, 822},
    {41, 794, 0.9875, 0.0825f},
    {42, 794, 0.975, 0.08f},
    {43, 788, 0.9625, 0.0775f},
    {44, 781, 0.95, 0.075f},
    {45, 781, 0.9375, 0.0725f},
    {46, 770, 0.925, 0.07f},
    {47, 765, 0.9125, 0.0675f},
    {49, 749, 0.875, 0.06f},
    {50, 749, 0.875, 0.06f},
    {52, 718, 0.875, 0.06f},
    {57, 657, 0.875, 0.06f},
    {58, 644, 0.875, 0.06f},
    {60, 619, 0.875, 0.06f},
    {61, 603, 0.875, 0.06f},
    {65, 554, 0.875, 0.06f},
    {66, 539, 0.875, 0.06f},
    {68, 513, 0.875, 0.06f},
    {69, 499, 0.875, 0.06f},
    {70, 486, 0.875, 0.06f},
    {71, 468, 0.875, 0.06f},
    {72, 460, 0.875, 0.06f},
    {74, 431, 0.875, 0.06f},
    {75, 430, 0.875, 0.06f},
    {76, 409, 0.875, 0.058f},
    {77, 396, 0.875, 0.056f},
    {78, 381, 0.875, 0.054f},
    {85, 291, 0.875, 0.04f},
    {88, 239, 0.875, 0.04f},
    {90, 206, 0.875, 0.04f},
    {92, 171, 0.875, 0.04f},
    {93, 152, 0.875, 0.04f},
    {94, 140, 0.8125, 0.035f},
    {95, 131, 0.75, 0.03f},
    {96, 104, 0.625, 0.025f},
    {97, 92, 0.5833, 0.0233f},
    {98, 80, 0.5, 0.02f},
    {99, 45, 0.5, 0.02f},
    {100, 0, 0.5, 0}};
// Where the full-chroma scale leaves out a quality measured (40, 60, 70), the screenshot's SSIM, which
// falls off cliffs as the step of its dark flat background crosses a level, let it be coarser than
// the line between its neighbours. A smaller lambda than the usual costs the screenshot bytes.
constexpr ScalePoint kFullChromaScale[] = {{30, 4150}, {50, 2590}, {75, 2090}, {85, 1460},
                                           {90, 1030}, {95, 530},  {98, 210},  {100, 0, 1, 0}};
// Grey pictures keep the standard's table at every quality, with a smaller lambda: flattened, its
// steps below the first (10-14, at the lowest frequencies) would grow, and a top quality's flatter
// table would step coarser there than the one below it.
constexpr ScalePoint kGreyScale[] = {
    {30, 1552, 1, 0.04f},
    {35, 1337, 1, 0.04f},
    {36, 1287, 1, 0.04f},
    {37, 1269, 1, 0.04f},
    {38, 1218, 1, 0.04f},
    {39, 1194, 1, 0.04f},
    {40, 1184, 1, 0.04f},
    {41, 1137, 1, 0.04f},
    {42, 1113, 1, 0.04f},
    {47, 982, 1, 0.04f},
    {50, 937, 1, 0.04f},
    {52, 895, 1, 0.04f},
    {53, 874, 1, 0.04f},
    {57, 791, 1, 0.04f},
    {60, 749, 1, 0.04f},
    {61, 718, 1, 0.04f},
    {62, 708, 1, 0.04f},
    {63, 687, 1, 0.04f},
    {70, 549, 1, 0.04f},
    {74, 464, 1, 0.04f},
    {75, 464, 1, 0.04f},
    {77, 409, 1, 0.04f},
    {78, 395, 1, 0.04f},
    {81, 343, 1, 0.04f},
    {82, 328, 1, 0.04f},
    {83, 312, 1, 0.04f},
    {84, 291, 1, 0.04f},
    {85, 281, 1, 0.04f},
    {86, 249, 1, 0.04f},
    {88, 218, 1, 0.04f},
    {90, 186, 1, 0.04f},
    {91, 162, 1, 0.035f},
    {92, 151, 1, 0.03f},
    {93, 131, 1, 0.03f},
    {94, 112, 1, 0.03f},
    {95, 94, 1, 0.03f},
    {96, 74, 1, 0.025f},
    {97, 58, 1, 0.0233f},
    {98, 40, 1, 0.01f},
    {100, 0, 1, 0}};

struct TableScale {
  JpegQuantTable table;
  std::span<const ScalePoint> points;
};

// Photographs; pictures whose chroma is kept at full resolution; grey pictures. Of the published
// tables measured, these need the fewest bytes at one scale for all pictures of their kind.
constexpr TableScale kSubsampled{kRobidoux, kSubsampledScale};
constexpr TableScale kFullChroma{Flat(), kFullChromaScale};
constexpr TableScale kGrey{kAnnexKLuminance, kGreyScale};

const TableScale &ScaleOf(const JpegPicture &picture) {
  return picture.rowComponents == 1 ? kGrey : picture.fullChroma ? kFullChroma : kSubsampled;
}

// The settings at a quality (1-100; outside, the nearest end).
ScalePoint PointAt(std::span<const ScalePoint> points, int quality) {
  quality = std::clamp(quality, 1, 100);
  const ScalePoint &first = points.front();
  if (quality < first.quality)
    return {quality, first.permille * jpeg_quality_scaling(quality) / jpeg_quality_scaling(first.quality), first.exponent,
            first.lambda};
  auto next = std::find_if(points.begin(), points.end(), [&](const ScalePoint &point) { return point.quality >= quality; });
  if (next->quality == quality)
    return *next;
  const ScalePoint &before = *(next - 1);
  int done = quality - before.quality, span = next->quality - before.quality;
  double part = double(done) / span;
  return {quality, before.permille + (next->permille - before.permille) * done / span,
          before.exponent + (next->exponent - before.exponent) * part,
          before.lambda + (next->lambda - before.lambda) * float(part)};
}

JpegQuantTable Flattened(const JpegQuantTable &table, double exponent) {
  if (exponent == 1)
    return table;
  JpegQuantTable flattened;
  double first = table[0];
  for (size_t i = 0; i < table.size(); ++i)
    flattened[i] = static_cast<uint16_t>(std::lround(first * std::pow(table[i] / first, exponent)));
  return flattened;
}

} // namespace

JpegQuantTable ScaleQuantTable(const JpegQuantTable &base, int permille) {
  JpegQuantTable scaled;
  for (size_t i = 0; i < scaled.size(); ++i)
    scaled[i] = static_cast<uint16_t>(std::clamp((long{base[i]} * permille + 500) / 1000, 1L, 255L));
  return scaled;
}

JpegQuantSteps TrellisQuantSteps(int quality, const JpegPicture &picture) {
  const TableScale &scale = ScaleOf(picture);
  ScalePoint point = PointAt(scale.points, quality);
  JpegQuantTable steps = ScaleQuantTable(Flattened(scale.table, point.exponent), point.permille);
  return {steps, steps};
}

JpegTrellisSettings TrellisSettings(int quality, const JpegPicture &picture) {
  return {TrellisQuantSteps(quality, picture), PointAt(ScaleOf(picture).points, quality).lambda};
}

} // namespace pxcodec
