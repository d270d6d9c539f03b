// A strip's quantised blocks, component by component, kept sparse: each block's DC and the AC
// values that are not zero with their zigzag positions, which is all a scan codes. Packed into
// bytes to be stored until the scans are written, and unpacked for each scan.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

struct JpegAcValue {
  uint8_t position = 0; // zigzag order, 1-63
  int16_t value = 0;
};

// One component's blocks of a strip in rows, across() blocks a row.
class JpegComponentBlocks {
public:
  explicit JpegComponentBlocks(uint32_t across = 0) : across_(across) {}

  uint32_t across() const { return across_; }
  size_t count() const { return dc_.size(); }
  int dc(size_t block) const { return dc_[block]; }
  const JpegAcValue *acBegin(size_t block) const { return ac_.data() + firstAc_[block]; }
  const JpegAcValue *acEnd(size_t block) const { return ac_.data() + firstAc_[block + 1]; }

  // Room for so many blocks, with a typical number of values each.
  void reserve(size_t blocks);
  // Adds a quantised block (natural order) whose AC values not zero are at the zigzag positions
  // whose bits are set, its values held within what a JPEG of 8-bit samples codes.
  void add(const JCOEF *block, uint64_t acPositions);

  std::vector<uint8_t> pack() const;
  // The bytes at the start of a packed piece of that many blocks that hold their DC.
  static size_t PackedDcBytes(size_t blocks);
  // The blocks that pack() gave these bytes for; with their DC alone unless withAc.
  static JpegComponentBlocks Unpack(const std::vector<uint8_t> &bytes, uint32_t across, bool withAc);

private:
  uint32_t across_;
  std::vector<int16_t> dc_;
  std::vector<uint32_t> firstAc_{0}; // one more than blocks: the end of the last
  std::vector<JpegAcValue> ac_;
};

} // namespace pxcodec
