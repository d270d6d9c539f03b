// Reads a PNG file's (or a PNG in memory's) chunks one after another from a given position, through a large buffer, and
// checks the CRC of each chunk whose data it reads. Faults raise libspng's codes (PngErrors.h).
#pragma once

#include "ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pxcodec {

class PngChunkReader {
public:
  // offset is where a chunk starts; nextChunk() reads its header.
  PngChunkReader(ByteSource &file, uint64_t offset);

  // Reads the length and type of the next chunk; the current one must have been finished or skipped.
  void nextChunk();
  bool isType(const char (&type)[5]) const;
  // Critical chunks have an upper-case first letter; a decoder must understand them.
  bool isCritical() const { return (type_[0] & 0x20) == 0; }
  uint32_t length() const { return length_; }

  // Up to count bytes of the chunk's data not read yet (empty once all are read); the bytes stay
  // valid until the next call of any function of the reader.
  std::span<const uint8_t> readData(size_t count);
  // Reads the rest of the chunk's data and its CRC, and fails unless the CRC is right.
  void finishChecked();
  // Reads the rest of the chunk's data and its CRC; false when the CRC is wrong.
  bool finishAndCheck();
  // Passes over the rest of the chunk and its CRC without reading them.
  void skipUnchecked();

private:
  std::span<const uint8_t> take(size_t count);
  void readExactly(uint8_t *to, size_t count);

  ByteSource &file_;
  uint64_t bufferOffset_; // the file position of buffer_[0]
  std::vector<uint8_t> buffer_;
  size_t position_ = 0; // next byte in the buffer
  size_t filled_ = 0;   // bytes of the buffer that hold file data
  uint8_t type_[4] = {};
  uint32_t length_ = 0;
  uint32_t dataLeft_ = 0;
  uint32_t crc_ = 0;
};

} // namespace pxcodec
