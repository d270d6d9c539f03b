#include "JpegStripBlocks.h"

#include "CodecError.h"
#include "JpegBlockDct.h"

#include <algorithm>

namespace pxcodec {
namespace {

// The range of 8-bit samples' DC, so that a difference of two takes at most 11 bits, as the
// standard's DC categories allow.
constexpr int kLeastDc = -1024, kMostDc = 1023;
constexpr int kMaxAc = 1023; // 10 bits, the most an AC value of 8-bit samples takes
constexpr uint8_t kEndOfBlock = 0;
constexpr uint8_t kWide = 0x40; // the value takes two bytes rather than one

void PutInt16(std::vector<uint8_t> &bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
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

private:
  const uint8_t *next_;
  const uint8_t *end_;
};

} // namespace

void JpegComponentBlocks::add(const JCOEF *block) {
  dc_.push_back(static_cast<int16_t>(std::clamp<int>(block[0], kLeastDc, kMostDc)));
  for (uint8_t k = 1; k < DCTSIZE2; ++k)
    if (int value = block[kZigzagToNatural[k]]; value != 0)
      ac_.push_back({k, static_cast<int16_t>(std::clamp(value, -kMaxAc, kMaxAc))});
  firstAc_.push_back(static_cast<uint32_t>(ac_.size()));
}

// Each block: its DC in two bytes, then for each AC value its position (with kWide for a value
// outside a byte) and the value in one or two bytes, then kEndOfBlock.
std::vector<uint8_t> JpegComponentBlocks::pack() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(dc_.size() * 3 + ac_.size() * 2);
  for (size_t block = 0; block < dc_.size(); ++block) {
    PutInt16(bytes, dc_[block]);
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

JpegComponentBlocks JpegComponentBlocks::Unpack(const uint8_t *bytes, size_t size, uint32_t across) {
  JpegComponentBlocks blocks(across);
  PackedReader reader(bytes, size);
  while (!reader.atEnd()) {
    blocks.dc_.push_back(reader.int16());
    for (uint8_t token = reader.byte(); token != kEndOfBlock; token = reader.byte()) {
      auto position = static_cast<uint8_t>(token & ~kWide);
      if (position >= DCTSIZE2)
        FailToUnpack();
      int16_t value = token & kWide ? reader.int16() : static_cast<int8_t>(reader.byte());
      blocks.ac_.push_back({position, value});
    }
    blocks.firstAc_.push_back(static_cast<uint32_t>(blocks.ac_.size()));
  }
  return blocks;
}

} // namespace pxcodec
