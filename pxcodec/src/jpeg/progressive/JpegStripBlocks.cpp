#include "JpegStripBlocks.h"

#include "CodecError.h"
#include "JpegBlockDct.h"

#include <algorithm>
#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pxcodec {
namespace {

// The range of 8-bit samples' DC, so that a difference of two takes at most 11 bits, as the
// standard's DC categories allow.
constexpr int kLeastDc = -1024, kMostDc = 1023;
constexpr int kMaxAc = 1023; // 10 bits, the most an AC value of 8-bit samples takes
constexpr uint8_t kEndOfBlock = 0;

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
constexpr uint8_t kWide = 0x40; // the value takes two bytes rather than one

void PutInt16(std::vector<uint8_t> &bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void PutInt32(std::vector<uint8_t> &bytes, uint32_t value) {
  PutInt16(bytes, static_cast<int>(value & 0xFFFF));
  PutInt16(bytes, static_cast<int>(value >> 16));
}

[[noreturn]] void FailToUnpack() { Fail(PXCODEC_ERROR_INTERNAL, "the JPEG encoder's stored blocks do not read back"); }

// Reads the packed bytes in order, failing rather than reading past their end.
class PackedReader {
public:
  PackedReader(const uint8_t *bytes, size_t size) : next_(bytes), end_(bytes + size) {}
  bool atEnd() const { return next_ == end_; }
  uint8_t byte() {
    if (next_ == end_)
      FailToUnpack();
    return *next_++;
  }
  int16_t int16() {
    int low = byte();
    return static_cast<int16_t>(low | byte() << 8);
  }
  uint32_t int32() {
    uint32_t low = static_cast<uint16_t>(int16());
    return low | uint32_t{static_cast<uint16_t>(int16())} << 16;
  }

private:
  const uint8_t *next_;
  const uint8_t *end_;
};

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

// The number of blocks and of AC values in four bytes each, every block's DC in two, then for each
// block its AC values, each as its position (with kWide for a value outside a byte) and the value in
// one or two bytes, and kEndOfBlock.
std::vector<uint8_t> JpegComponentBlocks::pack() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(8 + dc_.size() * 3 + ac_.size() * 2);
  PutInt32(bytes, static_cast<uint32_t>(dc_.size()));
  PutInt32(bytes, static_cast<uint32_t>(ac_.size()));
  for (int16_t dc : dc_)
    PutInt16(bytes, dc);
  for (size_t block = 0; block < dc_.size(); ++block) {
    for (const JpegAcValue *at = acBegin(block); at != acEnd(block); ++at) {
      bool wide = at->value < INT8_MIN || at->value > INT8_MAX;
      bytes.push_back(static_cast<uint8_t>(at->position | (wide ? kWide : 0)));
      if (wide)
        PutInt16(bytes, at->value);
      else
        bytes.push_back(static_cast<uint8_t>(at->value));
    }
    bytes.push_back(kEndOfBlock);
  }
  return bytes;
}

JpegComponentBlocks JpegComponentBlocks::Unpack(const std::vector<uint8_t> &bytes, uint32_t across, bool withAc) {
  JpegComponentBlocks blocks(across);
  PackedReader reader(bytes.data(), bytes.size());
  uint32_t count = reader.int32(), acCount = reader.int32();
  if (count > bytes.size() / 2)
    FailToUnpack();
  blocks.dc_.resize(count);
  for (int16_t &dc : blocks.dc_)
    dc = reader.int16();
  if (!withAc)
    return blocks;
  if (acCount > bytes.size() / 2)
    FailToUnpack();
  blocks.ac_.resize(acCount);
  blocks.firstAc_.resize(size_t{count} + 1);
  uint32_t values = 0;
  for (uint32_t block = 0; block < count; ++block) {
    for (uint8_t token = reader.byte(); token != kEndOfBlock; token = reader.byte()) {
      auto position = static_cast<uint8_t>(token & ~kWide);
      if (position >= DCTSIZE2 || values == acCount)
        FailToUnpack();
      int16_t value = token & kWide ? reader.int16() : static_cast<int8_t>(reader.byte());
      blocks.ac_[values++] = {position, value};
    }
    blocks.firstAc_[block + 1] = values;
  }
  if (!reader.atEnd() || values != acCount)
    FailToUnpack();
  return blocks;
}

} // namespace pxcodec
