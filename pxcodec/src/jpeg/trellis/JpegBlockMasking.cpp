#include "JpegBlockMasking.h"

#include <algorithm>
#include <cmath>

namespace pxcodec {
namespace {

constexpr float kC2 = (0.03f * 255) * (0.03f * 255);
constexpr double kLogUnit = 1 << 20; // fixed-point steps of a term's natural logarithm
// A block's bits count for 1/4 to 4 times the typical block's.
constexpr float kLeastWeight = 0.25f, kMostWeight = 4;

} // namespace

float JpegMaskingTerm(const JpegBlock &coefficients) {
  float energy = 0;
  for (int i = 1; i < DCTSIZE2; ++i)
    energy += coefficients[i] * coefficients[i];
  return 2 * energy / DCTSIZE2 + kC2;
}

void JpegMaskingMean::add(float term) {
  logs_ += std::llround(std::log(double(term)) * kLogUnit);
  ++count_;
}

void JpegMaskingMean::add(const JpegMaskingMean &other) {
  logs_ += other.logs_;
  count_ += other.count_;
}

float JpegMaskingMean::mean() const {
  return count_ == 0 ? 0 : float(std::exp(double(logs_) / kLogUnit / double(count_)));
}

float JpegBitWeight(float term, float typical) {
  if (typical == 0)
    return 1;
  return std::clamp(std::sqrt(term / typical), kLeastWeight, kMostWeight);
}

} // namespace pxcodec
