#include "JpegStripPlan.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr uint32_t kMaxRestartInterval = 0xFFFF; // MCUs; the DRI marker holds 16 bits
constexpr uint32_t kSubsampledBlocksPerMcu = 6;  // four luminance blocks and one of each chroma
constexpr uint32_t kFullChromaBlocksPerMcu = 3;  // one block of each component
constexpr uint32_t kCoefficientBytes = DCTSIZE2 * sizeof(JCOEF);

// So that one MCU row always fits a restart interval.
static_assert(JPEG_MAX_DIMENSION / DCTSIZE + 1 <= kMaxRestartInterval);

uint32_t CeilDivide(uint32_t value, uint32_t divisor) { return value / divisor + (value % divisor != 0); }

} // namespace

uint32_t JpegStripPlan::rowsOf(uint32_t strip) const {
  return strip + 1 < strips ? stripRows : pictureRows - strip * stripRows;
}

uint64_t JpegStripPlan::coefficientBytes() const {
  return uint64_t{mcusPerRow} * mcuRows * blocksPerMcu * kCoefficientBytes;
}

JpegStripPlan PlanJpegStrips(const JpegPicture &picture, uint64_t stripPixels) {
  JpegStripPlan plan;
  bool grey = picture.rowColours == JCS_GRAYSCALE;
  bool subsampled = !grey && !picture.fullChroma;
  plan.mcuWidth = plan.mcuHeight = subsampled ? 2 * DCTSIZE : DCTSIZE;
  plan.blocksPerMcu = grey ? 1 : subsampled ? kSubsampledBlocksPerMcu : kFullChromaBlocksPerMcu;
  plan.mcusPerRow = CeilDivide(picture.width, plan.mcuWidth);
  plan.mcuRows = CeilDivide(picture.height, plan.mcuHeight);
  uint64_t mcuRowPixels = uint64_t{plan.mcusPerRow} * plan.mcuWidth * plan.mcuHeight;
  uint64_t mcuRowsPerStrip = std::clamp<uint64_t>(stripPixels / mcuRowPixels, 1, kMaxRestartInterval / plan.mcusPerRow);
  mcuRowsPerStrip = std::min<uint64_t>(mcuRowsPerStrip, plan.mcuRows);
  plan.stripRows = static_cast<uint32_t>(mcuRowsPerStrip) * plan.mcuHeight;
  plan.strips = CeilDivide(plan.mcuRows, static_cast<uint32_t>(mcuRowsPerStrip));
  plan.pictureRows = picture.height;
  return plan;
}

} // namespace pxcodec
