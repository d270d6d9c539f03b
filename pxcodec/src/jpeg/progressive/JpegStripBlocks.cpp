#include "JpegStripBlocks.h"

#include "CodecError.h"
#include "JpegBlockDct.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pxcodec {
namespace {

// The range of 8-bit samples' DC, so that a difference of two takes at most 11 bits, as the
// standard's DC categories allow.
constexpr int kLeastDc = -1024, kMostDc = 1023;
constexpr int kMaxAc = 1023; // 10 bits, the most an AC value of 8-bit samples takes
constexpr size_t kCountBytes = 2 * sizeof(uint32_t); // of blocks and of AC values

[[noreturn]] void FailToUnpack() { Fail(PXCODEC_ERROR_INTERNAL, "the JPEG encoder's stored blocks do not read back"); }

} // namespace

void JpegComponentBlocks::reserve(size_t blocks) {
  constexpr size_t kTypicalValues = 16;
  dc_.reserve(blocks);
  firstAc_.reserve(blocks + 1);
  ac_.reserve(blocks * kTypicalValues);
}

void JpegComponentBlocks::add(const JCOEF *block, uint64_t acPositions) {
  dc_.push_back(static_cast<int16_t>(std::clamp<int>(block[0], kLeastDc, kMostDc)));
  for (; acPositions != 0; acPositions &= acPositions - 1) {
    auto k = static_cast<uint8_t>(std::countr_zero(acPositions));
    ac_.push_back({k, static_cast<int16_t>(std::clamp<int>(block[kZigzagToNatural[k]], -kMaxAc, kMaxAc))});
  }
  firstAc_.push_back(static_cast<uint32_t>(ac_.size()));
}

// The number of blocks and of AC values in four bytes each, then the three arrays as they are in
// memory: copied in and out in one go, checked on the way in.
size_t JpegComponentBlocks::PackedDcBytes(size_t blocks) { return kCountBytes + blocks * sizeof(int16_t); }

std::vector<uint8_t> JpegComponentBlocks::pack() const {
  uint32_t counts[] = {static_cast<uint32_t>(dc_.size()), static_cast<uint32_t>(ac_.size())};
  static_assert(sizeof counts == kCountBytes);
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
