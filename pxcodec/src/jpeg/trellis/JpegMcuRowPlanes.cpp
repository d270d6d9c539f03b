#include "JpegMcuRowPlanes.h"

#include <algorithm>

namespace pxcodec {
namespace {

uint32_t CeilDivide(uint32_t value, uint32_t divisor) { return value / divisor + (value % divisor != 0); }

} // namespace

JpegMcuRowPlanes::JpegMcuRowPlanes(const JpegPicture &picture)
    : picture_(picture), lumaBlocks_(picture.rowComponents >= 3 && !picture.fullChroma ? 2 : 1),
      mcuWidth_(uint32_t(lumaBlocks_) * DCTSIZE), mcuHeight_(mcuWidth_),
      mcusPerRow_(CeilDivide(picture.width, mcuWidth_)), mcuRows_(CeilDivide(picture.height, mcuHeight_)),
      planes_(picture.rowComponents >= 3 ? 3 : 1, std::vector<float>(size_t{mcusPerRow_} * mcuWidth_ * mcuHeight_)) {}

void JpegMcuRowPlanes::load(const uint8_t *band, uint32_t count) {
  uint32_t inPicture = std::min(count, mcuHeight_);
  for (uint32_t y = 0; y < inPicture; ++y)
    convertRow(band + y * picture_.rowBytes(), y);
  size_t width = size_t{mcusPerRow_} * mcuWidth_;
  for (std::vector<float> &plane : planes_)
    for (uint32_t y = inPicture; y < mcuHeight_; ++y)
      std::copy_n(plane.begin() + (inPicture - 1) * width, width, plane.begin() + y * width);
  if (lumaBlocks_ == 2)
    subsampleChroma();
}

void JpegMcuRowPlanes::convertRow(const uint8_t *row, uint32_t y) {
  size_t width = size_t{mcusPerRow_} * mcuWidth_;
  int step = picture_.rowComponents;
  for (size_t x = 0; x < width; ++x) {
    const uint8_t *pixel = row + std::min<size_t>(x, picture_.width - 1) * step;
    size_t at = y * width + x;
    if (planes_.size() == 1) {
      planes_[0][at] = pixel[0];
      continue;
    }
    float r = pixel[0], g = pixel[1], b = pixel[2];
    planes_[0][at] = 0.299f * r + 0.587f * g + 0.114f * b;
    planes_[1][at] = -0.168736f * r - 0.331264f * g + 0.5f * b + 128;
    planes_[2][at] = 0.5f * r - 0.418688f * g - 0.081312f * b + 128;
  }
}

// Each chroma sample the mean of 2 x 2, kept in the top left corner of its pixels' first row.
void JpegMcuRowPlanes::subsampleChroma() {
  size_t width = size_t{mcusPerRow_} * mcuWidth_;
  for (size_t component = 1; component < planes_.size(); ++component) {
    std::vector<float> &plane = planes_[component];
    for (size_t y = 0; y < mcuHeight_; y += 2)
      for (size_t x = 0; x < width; x += 2) {
        size_t at = y * width + x;
        plane[y / 2 * width + x / 2] = (plane[at] + plane[at + 1] + plane[at + width] + plane[at + width + 1]) / 4;
      }
  }
}

JpegBlock JpegMcuRowPlanes::block(int component, uint32_t x, uint32_t y) const {
  size_t width = size_t{mcusPerRow_} * mcuWidth_;
  const std::vector<float> &plane = planes_[size_t(component)];
  JpegBlock samples;
  for (int row = 0; row < DCTSIZE; ++row)
    for (int column = 0; column < DCTSIZE; ++column)
      samples[row * DCTSIZE + column] = plane[(y * DCTSIZE + row) * width + x * DCTSIZE + column] - 128;
  return samples;
}

} // namespace pxcodec
