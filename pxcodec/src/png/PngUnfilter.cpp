#include "PngUnfilter.h"

#include "PngErrors.h"

#include <spng.h>

#include <cstdlib>
#include <cstring>

namespace pxcodec {
namespace {

enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

// A pixel of up to eight bytes, one 16-bit lane a byte, so that its channels are worked on at once.
// Each pixel depends on the one before it, so rows cannot be vectorised along their length.
using Lanes = int16_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(8)));

Lanes LoadPixel(const uint8_t *at) {
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return __builtin_convertvector(bytes, Lanes);
}

template <unsigned N> void StorePixel(uint8_t *at, Lanes pixel) {
  Bytes bytes = __builtin_convertvector(pixel, Bytes);
  std::memcpy(at, &bytes, N);
}

Lanes Absolute(Lanes v) { return v < 0 ? -v : v; }

// The Paeth predictor: whichever of left, above and upper left is nearest to left + above - upper left.
Lanes Paeth(Lanes left, Lanes above, Lanes upperLeft) {
  Lanes toLeft = Absolute(above - upperLeft), toAbove = Absolute(left - upperLeft);
  Lanes toUpperLeft = Absolute(left + above - upperLeft - upperLeft);
  Lanes aboveOrUpperLeft = toAbove <= toUpperLeft ? above : upperLeft;
  return ((toLeft <= toAbove) & (toLeft <= toUpperLeft)) ? left : aboveOrUpperLeft;
}

Lanes Average(Lanes left, Lanes above, Lanes) { return (left + above) >> 1; }
Lanes Left(Lanes left, Lanes, Lanes) { return left; }

// Sub, Average or Paeth (the predictor) for whole pixels of N bytes.
template <unsigned N, Lanes Predict(Lanes, Lanes, Lanes)>
void UnfilterPixels(uint8_t *row, const uint8_t *previous, size_t bytes) {
  Lanes left{}, upperLeft{};
  for (size_t i = 0; i < bytes; i += N) {
    Lanes above = LoadPixel(previous + i);
    left = (LoadPixel(row + i) + Predict(left, above, upperLeft)) & 0xFF;
    StorePixel<N>(row + i, left);
    upperLeft = above;
  }
}

template <unsigned N> void UnfilterPixels(uint8_t filter, uint8_t *row, const uint8_t *previous, size_t bytes) {
  switch (filter) {
  case kSub: return UnfilterPixels<N, Left>(row, previous, bytes);
  case kAverage: return UnfilterPixels<N, Average>(row, previous, bytes);
  default: return UnfilterPixels<N, Paeth>(row, previous, bytes);
  }
}

// Two Paeth rows at once, the lower one pixel behind the upper, so that one vector holds a pixel of
// each: lanes 0 to 3 the upper row's pixel i, lanes 4 to 7 the lower row's pixel i - 1, whose
// left, above and upper-left neighbours are then all known. This doubles the work done per step of
// the chain of dependencies that limits the speed of unfiltering.
template <unsigned N> class PaethPair {
public:
  PaethPair(uint8_t *upper, uint8_t *lower, const uint8_t *previous)
      : upper_(upper), lower_(lower), previous_(previous) {}

  void run(size_t bytes) {
    static constexpr uint8_t kNothing[sizeof(Bytes)] = {};
    step(0, kNothing, true, false);
    for (size_t i = N; i < bytes; i += N)
      step(i, lower_ + i - N, true, true);
    step(bytes, lower_ + bytes - N, false, true);
  }

private:
  static Lanes LowHalves(Lanes first, Lanes second) {
    return __builtin_shufflevector(first, second, 0, 1, 2, 3, 8, 9, 10, 11);
  }

  void step(size_t i, const uint8_t *lowerFiltered, bool storeUpper, bool storeLower) {
    Bytes filteredBytes;
    std::memcpy(&filteredBytes, upper_ + i, 4);
    std::memcpy(reinterpret_cast<uint8_t *>(&filteredBytes) + 4, lowerFiltered, 4);
    Lanes above = LowHalves(LoadPixel(previous_ + i), done_);
    done_ = (__builtin_convertvector(filteredBytes, Lanes) + Paeth(done_, above, upperLeft_)) & 0xFF;
    upperLeft_ = above;
    Bytes doneBytes = __builtin_convertvector(done_, Bytes);
    if (storeUpper)
      std::memcpy(upper_ + i, &doneBytes, N);
    if (storeLower)
      std::memcpy(lower_ + i - N, reinterpret_cast<const uint8_t *>(&doneBytes) + 4, N);
  }

  uint8_t *upper_;
  uint8_t *lower_;
  const uint8_t *previous_;
  Lanes done_{};      // the upper row's pixel i - 1 and the lower row's pixel i - 2
  Lanes upperLeft_{}; // the previous row's pixel i - 1 and the upper row's pixel i - 2
};

uint8_t PaethByte(uint8_t left, uint8_t above, uint8_t upperLeft) {
  int toLeft = std::abs(above - upperLeft), toAbove = std::abs(left - upperLeft);
  int toUpperLeft = std::abs(left + above - 2 * upperLeft);
  return toLeft <= toAbove && toLeft <= toUpperLeft ? left : toAbove <= toUpperLeft ? above : upperLeft;
}

// Any pixel size, a byte at a time: for rows of one or two bytes a pixel.
void UnfilterBytes(uint8_t filter, uint8_t *row, const uint8_t *previous, size_t bytes, unsigned bytesPerPixel) {
  for (size_t i = 0; i < bytes; ++i) {
    uint8_t left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
    uint8_t upperLeft = i >= bytesPerPixel ? previous[i - bytesPerPixel] : 0;
    uint8_t predicted = filter == kSub       ? left
                        : filter == kAverage ? static_cast<uint8_t>((left + previous[i]) >> 1)
                                             : PaethByte(left, previous[i], upperLeft);
    row[i] = static_cast<uint8_t>(row[i] + predicted);
  }
}

} // namespace

unsigned UnfilterScanlines(uint8_t *scanline, uint8_t *next, const uint8_t *previous, size_t bytes,
                           unsigned bytesPerPixel) {
  bool pair = next && scanline[0] == kPaeth && next[0] == kPaeth && bytes > 0;
  if (pair && bytesPerPixel == 3) {
    PaethPair<3>(scanline + 1, next + 1, previous).run(bytes);
    return 2;
  }
  if (pair && bytesPerPixel == 4) {
    PaethPair<4>(scanline + 1, next + 1, previous).run(bytes);
    return 2;
  }
  UnfilterRow(scanline[0], scanline + 1, previous, bytes, bytesPerPixel);
  return 1;
}

void UnfilterRow(uint8_t filter, uint8_t *row, const uint8_t *previous, size_t bytes, unsigned bytesPerPixel) {
  switch (filter) {
  case kNone: return;
  case kUp:
    for (size_t i = 0; i < bytes; ++i)
      row[i] = static_cast<uint8_t>(row[i] + previous[i]);
    return;
  case kSub:
  case kAverage:
  case kPaeth: break;
  default: FailPng(SPNG_EFILTER);
  }
  switch (bytesPerPixel) {
  case 3: return UnfilterPixels<3>(filter, row, previous, bytes);
  case 4: return UnfilterPixels<4>(filter, row, previous, bytes);
  case 6: return UnfilterPixels<6>(filter, row, previous, bytes);
  case 8: return UnfilterPixels<8>(filter, row, previous, bytes);
  default: return UnfilterBytes(filter, row, previous, bytes, bytesPerPixel);
  }
}

} // namespace pxcodec
