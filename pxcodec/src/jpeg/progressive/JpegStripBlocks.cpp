#include "JpegStripBlocks.h"

#include "CodecError.h"
#include "JpegBlockDct.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pxcodec {
namespace {

// The range of 8-bit samples' DC, so that a difference of two takes at most 11 bits, as the
// standard's DC categories allow.
constexpr int kLeastDc = -1024, kMostDc = 1023;
constexpr int kMaxAc = 1023; // 10 bits, the most an AC value of 8-bit samples takes

constexpr std::array<uint8_t, DCTSIZE2> NaturalToZigzag() {
  std::array<uint8_t, DCTSIZE2> zigzag{};
  for (size_t k = 0; k < DCTSIZE2; ++k)
    zigzag[size_t(kZigzagToNatural[k])] = static_cast<uint8_t>(k);
  return zigzag;
}
constexpr std::array<uint8_t, DCTSIZE2> kNaturalToZigzag = NaturalToZigzag();

// Bit n set where coefficient n is not zero.
uint64_t NonZeroMask(const JCOEF *block) {
  static_assert(sizeof(JCOEF) == 2);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint64_t zeros = 0;
  for (int n = 0; n < DCTSIZE2; n += 16) {
    __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + n)), zero);
    __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + n + 8)), zero);
    zeros |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_packs_epi16(low, high)))) << n;
  }
  return ~zeros;
#else
  uint64_t mask = 0;
  for (int n = 0; n < DCTSIZE2; ++n)
    mask |= uint64_t{block[n] != 0} << n;
  return mask;
#endif
}

[[noreturn]] void FailToUnpack() { Fail(PXCODEC_ERROR_INTERNAL, "the JPEG encoder's stored blocks do not read back"); }

} // namespace

void JpegComponentBlocks::reserve(size_t blocks) {
  constexpr size_t kTypicalValues = 16;
  dc_.reserve(blocks);
  firstAc_.reserve(blocks + 1);
  ac_.reserve(blocks * kTypicalValues);
}

// The values not zero found by a mask in natural order, then taken in zigzag order.
void JpegComponentBlocks::add(const JCOEF *block) {
  dc_.push_back(static_cast<int16_t>(std::clamp<int>(block[0], kLeastDc, kMostDc)));
  uint64_t natural = NonZeroMask(block) & ~uint64_t{1};
  uint64_t zigzag = 0;
  for (; natural != 0; natural &= natural - 1)
    zigzag |= uint64_t{1} << kNaturalToZigzag[size_t(std::countr_zero(natural))];
  for (; zigzag != 0; zigzag &= zigzag - 1) {
    auto k = static_cast<uint8_t>(std::countr_zero(zigzag));
    ac_.push_back({k, static_cast<int16_t>(std::clamp<int>(block[kZigzagToNatural[k]], -kMaxAc, kMaxAc))});
  }
  firstAc_.push_back(static_cast<uint32_t>(ac_.size()));
}

// The number of blocks and of AC values in four bytes each, then the three arrays as they are in
// memory: copied in and out in one go, checked on the way in.
std::vector<uint8_t> JpegComponentBlocks::pack() const {
  uint32_t counts[] = {static_cast<uint32_t>(dc_.size()), static_cast<uint32_t>(ac_.size())};
  size_t dcBytes = dc_.size() * sizeof(int16_t), firstBytes = firstAc_.size() * sizeof(uint32_t);
  std::vector<uint8_t> bytes(sizeof counts + dcBytes + firstBytes + ac_.size() * sizeof(JpegAcValue));
  uint8_t *at = bytes.data();
  at = std::copy_n(reinterpret_cast<const uint8_t *>(counts), sizeof counts, at);
  at = std::copy_n(reinterpret_cast<const uint8_t *>(dc_.data()), dcBytes, at);
  at = std::copy_n(reinterpret_cast<const uint8_t *>(firstAc_.data()), firstBytes, at);
  std::copy_n(reinterpret_cast<const uint8_t *>(ac_.data()), ac_.size() * sizeof(JpegAcValue), at);
  return bytes;
}

namespace {

// Copies the next count items of the array out of the bytes.
template <typename Item> void TakeArray(const uint8_t *&at, const uint8_t *end, std::vector<Item> &items, size_t count) {
  if (count > size_t(end - at) / sizeof(Item))
    FailToUnpack();
  items.resize(count);
  if (count != 0) // an empty vector's data may be null, which memcpy may not take
    std::memcpy(items.data(), at, count * sizeof(Item));
  at += count * sizeof(Item);
}

} // namespace

JpegComponentBlocks JpegComponentBlocks::Unpack(const std::vector<uint8_t> &bytes, uint32_t across, bool withAc) {
  JpegComponentBlocks blocks(across);
  uint32_t counts[2];
  if (bytes.size() < sizeof counts)
    FailToUnpack();
  std::memcpy(counts, bytes.data(), sizeof counts);
  const uint8_t *at = bytes.data() + sizeof counts, *end = bytes.data() + bytes.size();
  TakeArray(at, end, blocks.dc_, counts[0]);
  if (!withAc)
    return blocks;
  TakeArray(at, end, blocks.firstAc_, size_t{counts[0]} + 1);
  TakeArray(at, end, blocks.ac_, counts[1]);
  if (at != end || blocks.firstAc_.front() != 0 || blocks.firstAc_.back() != counts[1] ||
      !std::is_sorted(blocks.firstAc_.begin(), blocks.firstAc_.end()) ||
      std::any_of(blocks.ac_.begin(), blocks.ac_.end(),
                  [](const JpegAcValue &value) { return value.position == 0 || value.position >= DCTSIZE2; }))
    FailToUnpack();
  return blocks;
}

} // namespace pxcodec
