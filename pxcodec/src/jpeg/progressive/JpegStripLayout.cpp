#include "JpegStripLayout.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr uint32_t kMaxRestartInterval = 0xFFFF; // the DRI marker holds 16 bits

uint32_t CeilDivide(uint32_t value, uint32_t divisor) { return value / divisor + (value % divisor != 0); }

} // namespace

JpegStripLayout::JpegStripLayout(const JpegPicture &picture, uint64_t stripPixels)
    : width_(picture.width), height_(picture.height), components_(picture.rowComponents >= 3 ? 3 : 1),
      lumaSampling_(components_ == 3 && !picture.fullChroma ? 2 : 1),
      mcusPerRow_(CeilDivide(picture.width, DCTSIZE * lumaSampling_)),
      mcuRows_(CeilDivide(picture.height, DCTSIZE * lumaSampling_)) {
  uint64_t mcuRowPixels = uint64_t{mcusPerRow_} * mcuHeight() * mcuHeight();
  // The luminance blocks of a strip, a scan's restart interval, must fit the DRI marker.
  uint64_t mostRows = kMaxRestartInterval / (uint64_t{mcusPerRow_} * lumaSampling_ * lumaSampling_);
  mcuRowsPerStrip_ = static_cast<uint32_t>(std::clamp<uint64_t>(stripPixels / mcuRowPixels, 1, mostRows));
  mcuRowsPerStrip_ = std::min(mcuRowsPerStrip_, mcuRows_);
  strips_ = CeilDivide(mcuRows_, mcuRowsPerStrip_);
}

uint32_t JpegStripLayout::mcuRowsOf(uint32_t strip) const {
  return std::min(mcuRowsPerStrip_, mcuRows_ - firstMcuRow(strip));
}

uint32_t JpegStripLayout::pictureRowsOf(uint32_t strip) const {
  uint32_t top = firstMcuRow(strip) * mcuHeight();
  return std::min(mcuRowsOf(strip) * mcuHeight(), height_ - top);
}

// A component's samples span the picture scaled by its sampling against the luminance's.
uint32_t JpegStripLayout::scanBlocksAcross(int component) const {
  return CeilDivide(CeilDivide(width_ * sampling(component), lumaSampling_), DCTSIZE);
}

uint32_t JpegStripLayout::scanBlockRowsOf(int component, uint32_t strip) const {
  uint32_t rows = CeilDivide(CeilDivide(height_ * sampling(component), lumaSampling_), DCTSIZE);
  uint32_t top = firstMcuRow(strip) * sampling(component);
  return std::min(mcuRowsOf(strip) * sampling(component), rows - top);
}

uint32_t JpegStripLayout::acRestartInterval(int component) const {
  return scanBlocksAcross(component) * mcuRowsPerStrip_ * sampling(component);
}

} // namespace pxcodec
