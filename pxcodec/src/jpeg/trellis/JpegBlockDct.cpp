#include "JpegBlockDct.h"

#include <cmath>
#include <numbers>

namespace pxcodec {
namespace {

// basis[u][x] = C(u) / 2 * cos((2x + 1) u pi / 16), so that F = basis * f * basis^T.
struct Basis {
  float at[DCTSIZE][DCTSIZE];
  Basis() {
    for (int u = 0; u < DCTSIZE; ++u)
      for (int x = 0; x < DCTSIZE; ++x)
        at[u][x] = static_cast<float>((u == 0 ? std::numbers::sqrt2 / 4 : 0.5) *
                                      std::cos((2 * x + 1) * u * std::numbers::pi / 16));
  }
};

const Basis kBasis;

} // namespace

JpegBlock ForwardDct(const JpegBlock &samples) {
  float rows[DCTSIZE][DCTSIZE]; // each row transformed
  for (int y = 0; y < DCTSIZE; ++y)
    for (int u = 0; u < DCTSIZE; ++u) {
      float sum = 0;
      for (int x = 0; x < DCTSIZE; ++x)
        sum += kBasis.at[u][x] * samples[y * DCTSIZE + x];
      rows[y][u] = sum;
    }
  JpegBlock coefficients;
  for (int v = 0; v < DCTSIZE; ++v)
    for (int u = 0; u < DCTSIZE; ++u) {
      float sum = 0;
      for (int y = 0; y < DCTSIZE; ++y)
        sum += kBasis.at[v][y] * rows[y][u];
      coefficients[v * DCTSIZE + u] = sum;
    }
  return coefficients;
}

} // namespace pxcodec
