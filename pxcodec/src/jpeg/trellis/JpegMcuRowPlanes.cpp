#include "JpegMcuRowPlanes.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

namespace pxcodec {
namespace {

uint32_t CeilDivide(uint32_t value, uint32_t divisor) { return value / divisor + (value % divisor != 0); }

// JFIF's colour transform of one pixel, or of 8 side by side: every product and sum the same, in the
// same order.
template <typename Value>
void ConvertColour(const Value &r, const Value &g, const Value &b, Value &luma, Value &cb, Value &cr) {
  luma = r * 0.299f + g * 0.587f + b * 0.114f;
  cb = r * -0.168736f - g * 0.331264f + b * 0.5f + 128;
  cr = r * 0.5f - g * 0.418688f - b * 0.081312f + 128;
}

template <int step> void ConvertColoursOneByOne(const uint8_t *row, size_t from, size_t count, float *luma, float *cb, float *cr) {
  for (size_t x = from; x < count; ++x) {
    const uint8_t *pixel = row + x * step;
    ConvertColour<float>(pixel[0], pixel[1], pixel[2], luma[x], cb[x], cr[x]);
  }
}

// 8 pixels at a time while the second half's 16 bytes lie in the row: each half's 4 pixels sorted
// into their channels' bytes, the halves put together and widened to floats.
template <int step>
__attribute__((target("avx2"))) void ConvertColoursAvx2(const uint8_t *row, size_t count, float *luma, float *cb, float *cr) {
  constexpr char s = step;
  const __m128i byChannel = _mm_setr_epi8(0, s, 2 * s, 3 * s, 1, s + 1, 2 * s + 1, 3 * s + 1, 2, s + 2, 2 * s + 2,
                                          3 * s + 2, -1, -1, -1, -1);
  size_t x = 0;
  for (; (x + 4) * step + 16 <= count * step; x += 8) {
    __m128i first = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x * step)), byChannel);
    __m128i second = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + (x + 4) * step)), byChannel);
    __m128i redGreen = _mm_unpacklo_epi32(first, second), blue = _mm_unpackhi_epi32(first, second);
    __m256 r = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(redGreen));
    __m256 g = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(redGreen, 8)));
    __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(blue));
    __m256 y, u, v;
    ConvertColour(r, g, b, y, u, v);
    _mm256_storeu_ps(luma + x, y);
    _mm256_storeu_ps(cb + x, u);
    _mm256_storeu_ps(cr + x, v);
  }
  ConvertColoursOneByOne<step>(row, x, count, luma, cb, cr);
}

// count pixels step bytes apart into the three planes.
template <int step> void ConvertColours(const uint8_t *row, size_t count, float *luma, float *cb, float *cr) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    ConvertColoursAvx2<step>(row, count, luma, cb, cr);
  else
    ConvertColoursOneByOne<step>(row, 0, count, luma, cb, cr);
}

typedef float Quad __attribute__((vector_size(4 * sizeof(float))));

// The means of 2 x 2 samples of two rows width wide (a multiple of 16) into width / 2 samples, 4 at a
// time, summed in the same order as one by one. means may be top itself.
__attribute__((target_clones("avx2", "default"))) void AveragePairsOfRows(const float *top, const float *bottom,
                                                                          size_t width, float *means) {
  for (size_t x = 0; x < width; x += 8) {
    Quad topLeft, topRight, bottomLeft, bottomRight, top0, top1, bottom0, bottom1;
    std::memcpy(&top0, top + x, sizeof top0);
    std::memcpy(&top1, top + x + 4, sizeof top1);
    std::memcpy(&bottom0, bottom + x, sizeof bottom0);
    std::memcpy(&bottom1, bottom + x + 4, sizeof bottom1);
    topLeft = __builtin_shufflevector(top0, top1, 0, 2, 4, 6);
    topRight = __builtin_shufflevector(top0, top1, 1, 3, 5, 7);
    bottomLeft = __builtin_shufflevector(bottom0, bottom1, 0, 2, 4, 6);
    bottomRight = __builtin_shufflevector(bottom0, bottom1, 1, 3, 5, 7);
    Quad mean = (topLeft + topRight + bottomLeft + bottomRight) / 4;
    std::memcpy(means + x / 2, &mean, sizeof mean);
  }
}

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
  size_t at = y * width;
  if (planes_.size() == 1)
    std::copy_n(row, picture_.width, planes_[0].begin() + at);
  else if (picture_.rowComponents == 3)
    ConvertColours<3>(row, picture_.width, &planes_[0][at], &planes_[1][at], &planes_[2][at]);
  else
    ConvertColours<4>(row, picture_.width, &planes_[0][at], &planes_[1][at], &planes_[2][at]);
  for (std::vector<float> &plane : planes_)
    std::fill(plane.begin() + at + picture_.width, plane.begin() + at + width, plane[at + picture_.width - 1]);
}

// Each chroma sample the mean of 2 x 2, kept in the top left corner of its pixels' first row.
void JpegMcuRowPlanes::subsampleChroma() {
  size_t width = size_t{mcusPerRow_} * mcuWidth_;
  for (size_t component = 1; component < planes_.size(); ++component) {
    float *plane = planes_[component].data();
    for (size_t y = 0; y < mcuHeight_; y += 2)
      AveragePairsOfRows(plane + y * width, plane + (y + 1) * width, width, plane + y / 2 * width);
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
