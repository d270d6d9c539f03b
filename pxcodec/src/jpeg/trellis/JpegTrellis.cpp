#include "JpegTrellis.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <immintrin.h>

namespace pxcodec {
namespace {

constexpr int kEndOfBlock = 0x00;
constexpr int kSixteenZeros = 0xF0;
// The most values not zero a run may pass over: zeroing more in a row almost never pays, and
// looking further back makes dense blocks slow.
constexpr int kMostZeroedValues = 8;
constexpr int kMaxRun = 15; // a symbol's run; longer runs take sixteen-zero symbols first

int SizeOf(int magnitude) { return std::bit_width(static_cast<unsigned>(magnitude)); }

bool IsPowerOfTwo(int value) { return (value & (value - 1)) == 0; }

// std::lround for values well within int, without a library call.
int RoundHalfAway(float value) {
  int whole = static_cast<int>(value);
  float rest = value - static_cast<float>(whole);
  return whole + (rest >= 0.5f) - (rest <= -0.5f);
}

typedef float Lanes __attribute__((vector_size(8 * sizeof(float))));
typedef int32_t Integers __attribute__((vector_size(8 * sizeof(int32_t))));
typedef JCOEF Values __attribute__((vector_size(8 * sizeof(JCOEF))));

// A row of eight coefficients in quantisation steps. Inlined, so that each build of its callers
// divides with its own instructions.
[[gnu::always_inline]] inline void Divide(const JpegBlock &coefficients, const uint16_t *steps, int row,
                                          Lanes &quotients) {
  Lanes values, divisors;
  std::memcpy(&values, &coefficients[row], sizeof values);
  for (int i = 0; i < DCTSIZE; ++i)
    divisors[i] = steps[row + i];
  quotients = values / divisors;
}

// The coefficients in quantisation steps, in zigzag order: divided eight at a time, then reordered.
// Built for processors with AVX2 and for the rest; the quotients are the same.
__attribute__((target_clones("avx2", "default"))) void Scale(const JpegBlock &coefficients, const uint16_t *steps,
                                                             float *scaled) {
  float quotients[DCTSIZE2];
  for (int row = 0; row < DCTSIZE2; row += DCTSIZE) {
    Lanes quotient;
    Divide(coefficients, steps, row, quotient);
    std::memcpy(&quotients[row], &quotient, sizeof quotient);
  }
  for (int k = 0; k < DCTSIZE2; ++k)
    scaled[k] = quotients[kZigzagToNatural[k]];
}

// Every coefficient rounded to the nearest step, halves away from zero (as RoundHalfAway), eight at a
// time in natural order.
__attribute__((target_clones("avx2", "default"))) void Round(const JpegBlock &coefficients, const uint16_t *steps,
                                                             JCOEF *quantised) {
  for (int row = 0; row < DCTSIZE2; row += DCTSIZE) {
    Lanes quotient;
    Divide(coefficients, steps, row, quotient);
    Integers whole = __builtin_convertvector(quotient, Integers);
    Lanes rest = quotient - __builtin_convertvector(whole, Lanes);
    // A comparison gives -1 where it holds.
    Values rounded = __builtin_convertvector(whole - (rest >= 0.5f) + (rest <= -0.5f), Values);
    std::memcpy(quantised + row, &rounded, sizeof rounded);
  }
}

// A bit for each AC position (zigzag order) whose value the trellis would not round to zero.
uint64_t NotRoundedToZero(const float *scaled) {
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  uint64_t bits = 0;
  for (int k = 0; k < DCTSIZE2; k += 4) {
    __m128 magnitude = _mm_and_ps(_mm_loadu_ps(scaled + k), magnitudeBits);
    __m128 away = _mm_cmpge_ps(_mm_add_ps(magnitude, _mm_set1_ps(0.5f)), _mm_set1_ps(1.0f));
    bits |= uint64_t(_mm_movemask_ps(away)) << k;
  }
  return bits & ~uint64_t{1};
}

// A choice of the trellis: the last value not zero, at a position, and where the path came from.
// Left uninitialised in arrays: only the positions the trellis reaches are set and read.
struct Step {
  float cost;
  int from;      // the position of the value before, 0 for none
  int magnitude;
};

} // namespace

JpegCodeLengths CodeLengthsOf(const JHUFF_TBL &table) {
  JpegCodeLengths lengths;
  // A symbol without a code never occurs in a file written with the table; cost it dearly.
  lengths.fill(32);
  int next = 0;
  for (int length = 1; length <= 16; ++length)
    for (int i = 0; i < table.bits[length]; ++i)
      lengths[table.huffval[next++]] = static_cast<uint8_t>(length);
  return lengths;
}

JpegBitCosts MakeBitCosts(const JpegCodeLengths &lengths, float lambda) {
  JpegBitCosts costs;
  for (int size = 0; size < 16; ++size)
    for (int run = 0; run < DCTSIZE2; ++run)
      costs.afterRun[size][run] = lambda * float(run / (kMaxRun + 1) * lengths[kSixteenZeros] +
                                                 lengths[(run % (kMaxRun + 1)) << 4 | size] + size);
  costs.endOfBlock = lambda * lengths[kEndOfBlock];
  return costs;
}

uint64_t QuantiseBlock(const JpegBlock &coefficients, const JpegQuantiser &quantiser, JCOEF *quantised,
                       float bitWeight) {
  if (quantiser.costs == nullptr) {
    Round(coefficients, quantiser.steps, quantised);
    uint64_t kept = 0;
    for (int k = 1; k < DCTSIZE2; ++k)
      kept |= uint64_t{quantised[kZigzagToNatural[k]] != 0} << k;
    return kept;
  }
  float scaled[DCTSIZE2];
  Scale(coefficients, quantiser.steps, scaled);
  quantised[0] = static_cast<JCOEF>(RoundHalfAway(scaled[0]));
  std::fill(quantised + 1, quantised + DCTSIZE2, JCOEF{0});
  uint64_t notZero = NotRoundedToZero(scaled);
  if (notZero == 0)
    return 0; // the end of block right away costs least: every other choice adds bits or error
  const JpegBitCosts &costs = *quantiser.costs;
  // Weighing the bits by w is weighing the error by 1 / w.
  float errorWeight = 1 / bitWeight;

  // zeroed[k]: the squared error of coefficients 1 to k-1 all set to zero.
  float zeroed[DCTSIZE2 + 1];
  zeroed[0] = zeroed[1] = 0;
  for (int k = 1; k < DCTSIZE2; ++k)
    zeroed[k + 1] = zeroed[k] + scaled[k] * scaled[k] * errorWeight;

  Step steps[DCTSIZE2];
  steps[0] = {0, 0, 0};
  // The positions whose rounded value is not zero, after 0 for the start, with the cost of the best
  // path ending there less the error of zeroing everything up to it.
  int candidates[DCTSIZE2];
  float bases[DCTSIZE2];
  int count = 1;
  candidates[0] = 0;
  bases[0] = 0;
  for (; notZero != 0; notZero &= notZero - 1) {
    int k = std::countr_zero(notZero);
    float magnitude = std::fabs(scaled[k]);
    int rounded = static_cast<int>(magnitude + 0.5f);
    Step best{std::numeric_limits<float>::max(), 0, 0};
    // One less costs fewer bits only where it falls into a smaller size class, below a power of two;
    // otherwise it is the same symbol with a larger error.
    int lowest = rounded > 1 && IsPowerOfTwo(rounded) ? rounded - 1 : rounded;
    for (int value = rounded; value >= lowest; --value) {
      float error = (magnitude - value) * (magnitude - value) * errorWeight;
      const float *afterRun = costs.afterRun[SizeOf(value)];
      // From the nearest value back: the error of the zeros between only grows, and once it alone
      // costs more than the best path, no earlier start can do better.
      int nearest = std::max(0, count - kMostZeroedValues - 1);
      for (int c = count - 1; c >= nearest; --c) {
        int from = candidates[c];
        if (zeroed[k] - zeroed[from + 1] >= best.cost)
          break;
        float cost = bases[c] + zeroed[k] + error + afterRun[k - from - 1];
        if (cost < best.cost)
          best = {cost, from, value};
      }
    }
    steps[k] = best;
    candidates[count] = k;
    bases[count++] = best.cost - zeroed[k + 1];
  }

  int last = 0;
  float bestTotal = std::numeric_limits<float>::max();
  for (int c = 0; c < count; ++c) {
    int at = candidates[c];
    float total = steps[at].cost + zeroed[DCTSIZE2] - zeroed[at + 1] +
                  (at < DCTSIZE2 - 1 ? costs.endOfBlock : 0);
    if (total < bestTotal) {
      bestTotal = total;
      last = at;
    }
  }
  uint64_t kept = 0;
  for (int at = last; at != 0; at = steps[at].from) {
    int value = steps[at].magnitude;
    quantised[kZigzagToNatural[at]] = static_cast<JCOEF>(scaled[at] < 0 ? -value : value);
    kept |= uint64_t{1} << at;
  }
  return kept;
}

} // namespace pxcodec
