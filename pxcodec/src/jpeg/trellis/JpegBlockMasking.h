// How much error a block's own detail hides. The structural similarity of a block falls by about
// its squared error / (2 x its variance + C2), C2 = (0.03 x 255)^2, so a busy block can lose more
// to save a bit than a flat one. The trellis weighs each block's bits by that term against the
// picture's typical term, so that it spends bits where they keep the most similarity.
#pragma once

#include "JpegBlockDct.h"

#include <cstdint>

namespace pxcodec {

// 2 x the variance of the block's samples + C2, from its coefficients (the DCT keeps the energy, so
// the variance is the AC energy / 64).
float JpegMaskingTerm(const JpegBlock &coefficients);

// The geometric mean of terms, summed in fixed point so that it is the same in whatever order the
// terms and partial sums are added (for any number of threads).
class JpegMaskingMean {
public:
  void add(float term);
  void add(const JpegMaskingMean &other);
  // 0 before any term.
  float mean() const;

private:
  int64_t logs_ = 0;
  int64_t count_ = 0;
};

// The weight of a block's bits: the square root of its term over the typical one, within 1/4 to 4;
// 1 for a typical term of 0 (every block weighed alike).
float JpegBitWeight(float term, float typical);

} // namespace pxcodec
