// Bytes read by position, from a file (InputFile) or from a block of memory (MemoryBytes), so that one
// decoder serves bitmap files and the bitmaps that metafile records carry. A read past the end gives
// fewer bytes, which callers report as truncated data.
#pragma once

#include "CodecError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pxcodec {

class ByteSource {
public:
  virtual ~ByteSource() = default;

  virtual uint64_t size() const = 0;

  // Reads up to count bytes at offset; returns how many were read (0 at the end).
  virtual size_t readSome(uint64_t offset, void *buffer, size_t count) = 0;

  // Every byte, when they are in memory already and can be used where they are; otherwise null.
  virtual const uint8_t *memory() const { return nullptr; }

  // Reads exactly count bytes at offset, or fails as truncated with the given message.
  void readExactly(uint64_t offset, void *buffer, size_t count, const char *whatIsMissing) {
    if (readSome(offset, buffer, count) != count)
      Fail(PXCODEC_ERROR_TRUNCATED, whatIsMissing);
  }
};

// Bytes the caller holds, for as long as the source is used.
class MemoryBytes final : public ByteSource {
public:
  MemoryBytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  uint64_t size() const override { return size_; }
  const uint8_t *memory() const override { return data_; }

  size_t readSome(uint64_t offset, void *buffer, size_t count) override {
    if (offset >= size_ || count == 0)
      return 0;
    size_t got = std::min<uint64_t>(count, size_ - offset);
    std::memcpy(buffer, data_ + offset, got);
    return got;
  }

private:
  const uint8_t *data_;
  size_t size_;
};

} // namespace pxcodec
