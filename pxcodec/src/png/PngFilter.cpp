#include "PngFilter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pxcodec {
namespace {

enum FilterType : uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilterTypes };

uint8_t Paeth(int left, int above, int aboveLeft) {
  int estimate = left + above - aboveLeft;
  int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above), toAboveLeft = std::abs(estimate - aboveLeft);
  if (toLeft <= toAbove && toLeft <= toAboveLeft)
    return static_cast<uint8_t>(left);
  return static_cast<uint8_t>(toAbove <= toAboveLeft ? above : aboveLeft);
}

void ApplyFilter(FilterType type, const uint8_t *row, const uint8_t *above, size_t bytes, size_t step, uint8_t *out) {
  switch (type) {
  case kNone: std::memcpy(out, row, bytes); break;
  case kSub:
    for (size_t i = 0; i < bytes; ++i)
      out[i] = static_cast<uint8_t>(row[i] - (i >= step ? row[i - step] : 0));
    break;
  case kUp:
    for (size_t i = 0; i < bytes; ++i)
      out[i] = static_cast<uint8_t>(row[i] - above[i]);
    break;
  case kAverage:
    for (size_t i = 0; i < bytes; ++i)
      out[i] = static_cast<uint8_t>(row[i] - ((i >= step ? row[i - step] : 0) + above[i]) / 2);
    break;
  case kPaeth:
    for (size_t i = 0; i < step && i < bytes; ++i)
      out[i] = static_cast<uint8_t>(row[i] - above[i]);
    for (size_t i = step; i < bytes; ++i)
      out[i] = static_cast<uint8_t>(row[i] - Paeth(row[i - step], above[i], above[i - step]));
    break;
  default: break;
  }
}

// The bits an order-0 entropy coder would need for the bytes: the sum over byte values of
// n log2(count / n). Rows whose filtered bytes cluster on few values compress best.
double EntropyBits(const uint8_t *bytes, size_t count) {
  uint32_t histogram[256] = {};
  for (size_t i = 0; i < count; ++i)
    ++histogram[bytes[i]];
  double bits = 0;
  double total = static_cast<double>(count);
  for (uint32_t n : histogram)
    if (n != 0)
      bits += n * std::log2(total / n);
  return bits;
}

} // namespace

void FilterScanlines(const uint8_t *previous, const uint8_t *scanlines, size_t count, size_t rowBytes, size_t step,
                     bool adaptive, uint8_t *out) {
  std::vector<uint8_t> zeros(previous == nullptr ? rowBytes : 0, 0);
  std::vector<uint8_t> trial(adaptive ? rowBytes : 0);
  const uint8_t *above = previous != nullptr ? previous : zeros.data();
  for (size_t r = 0; r < count; ++r, out += 1 + rowBytes) {
    const uint8_t *row = scanlines + r * rowBytes;
    FilterType best = kNone;
    ApplyFilter(kNone, row, above, rowBytes, step, out + 1);
    if (adaptive) {
      double bestBits = EntropyBits(out + 1, rowBytes);
      for (uint8_t type = kSub; type < kFilterTypes; ++type) {
        ApplyFilter(FilterType(type), row, above, rowBytes, step, trial.data());
        double bits = EntropyBits(trial.data(), rowBytes);
        if (bits < bestBits) {
          bestBits = bits;
          best = FilterType(type);
          std::memcpy(out + 1, trial.data(), rowBytes);
        }
      }
    }
    out[0] = best;
    above = row;
  }
}

} // namespace pxcodec
