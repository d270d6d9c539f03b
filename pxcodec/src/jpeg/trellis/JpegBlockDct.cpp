#include "JpegBlockDct.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace pxcodec {
namespace {

// Eight floats that the compiler keeps in one AVX register where the processor has them, or in two
// SSE registers.
typedef float Lanes __attribute__((vector_size(8 * sizeof(float))));

// basis[u][x] = C(u) / 2 * cos((2x + 1) u pi / 16), so that F = basis * f * basis^T. transposed[x]
// holds basis[u][x] for every u.
struct Basis {
  float at[DCTSIZE][DCTSIZE];
  Lanes transposed[DCTSIZE];
  Basis() {
    for (int u = 0; u < DCTSIZE; ++u)
      for (int x = 0; x < DCTSIZE; ++x) {
        at[u][x] = static_cast<float>((u == 0 ? std::numbers::sqrt2 / 4 : 0.5) *
                                      std::cos((2 * x + 1) * u * std::numbers::pi / 16));
        transposed[x][u] = at[u][x];
      }
  }
};

const Basis kBasis;

} // namespace

// Both products a row of lanes at a time, each sum taken in the order of the formula, so that every
// processor gives the same coefficients. Built for processors with AVX2 and for the rest.
__attribute__((target_clones("avx2", "default"))) JpegBlock ForwardDct(const JpegBlock &samples) {
  Lanes rows[DCTSIZE]; // rows[y][u]: row y of the samples transformed
  for (int y = 0; y < DCTSIZE; ++y) {
    Lanes sum = {};
    for (int x = 0; x < DCTSIZE; ++x)
      sum += samples[y * DCTSIZE + x] * kBasis.transposed[x];
    rows[y] = sum;
  }
  JpegBlock coefficients;
  for (int v = 0; v < DCTSIZE; ++v) {
    Lanes sum = {};
    for (int y = 0; y < DCTSIZE; ++y)
      sum += kBasis.at[v][y] * rows[y];
    std::memcpy(&coefficients[v * DCTSIZE], &sum, sizeof sum);
  }
  return coefficients;
}

} // namespace pxcodec
