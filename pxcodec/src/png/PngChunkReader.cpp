#include "PngChunkReader.h"

#include "Crc32.h"
#include "PngErrors.h"

#include <spng.h>

#include <algorithm>
#include <cstring>

namespace pxcodec {
namespace {

constexpr size_t kReadBlockBytes = size_t{256} << 10;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF; // lengths are 31-bit numbers
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kCrcBytes = 4;

uint32_t ReadBigEndian32(const uint8_t *bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

uint32_t Crc(uint32_t crc, std::span<const uint8_t> bytes) {
  return Crc32(crc, bytes.data(), bytes.size());
}

} // namespace

PngChunkReader::PngChunkReader(ByteSource &file, uint64_t offset)
    : file_(file), bufferOffset_(offset), buffer_(kReadBlockBytes) {}

void PngChunkReader::nextChunk() {
  uint8_t header[kChunkHeaderBytes];
  readExactly(header, sizeof header);
  length_ = ReadBigEndian32(header);
  if (length_ > kMaxChunkLength)
    FailPng(SPNG_ECHUNK_STDLEN);
  std::memcpy(type_, header + 4, sizeof type_);
  dataLeft_ = length_;
  crc_ = Crc(0, std::span<const uint8_t>(type_, sizeof type_));
}

bool PngChunkReader::isType(const char (&type)[5]) const { return std::memcmp(type_, type, sizeof type_) == 0; }

std::span<const uint8_t> PngChunkReader::readData(size_t count) {
  if (dataLeft_ == 0)
    return {};
  std::span<const uint8_t> bytes = take(std::min<size_t>(count, dataLeft_));
  dataLeft_ -= static_cast<uint32_t>(bytes.size());
  crc_ = Crc(crc_, bytes);
  return bytes;
}

void PngChunkReader::finishChecked() {
  if (!finishAndCheck())
    FailPng(SPNG_ECHUNK_CRC);
}

bool PngChunkReader::finishAndCheck() {
  while (!readData(kReadBlockBytes).empty()) {
  }
  uint8_t stored[kCrcBytes];
  readExactly(stored, sizeof stored);
  return ReadBigEndian32(stored) == crc_;
}

void PngChunkReader::skipUnchecked() {
  uint64_t skip = uint64_t{dataLeft_} + kCrcBytes;
  dataLeft_ = 0;
  if (skip <= filled_ - position_) {
    position_ += skip;
    return;
  }
  bufferOffset_ += position_ + skip;
  position_ = filled_ = 0;
}

// At least one and at most count buffered bytes, read from the file when the buffer is used up.
std::span<const uint8_t> PngChunkReader::take(size_t count) {
  if (position_ == filled_) {
    bufferOffset_ += filled_;
    position_ = 0;
    filled_ = file_.readSome(bufferOffset_, buffer_.data(), buffer_.size());
    if (filled_ == 0)
      FailPng(SPNG_IO_EOF);
  }
  size_t taken = std::min(count, filled_ - position_);
  std::span<const uint8_t> bytes(buffer_.data() + position_, taken);
  position_ += taken;
  return bytes;
}

void PngChunkReader::readExactly(uint8_t *to, size_t count) {
  while (count > 0) {
    std::span<const uint8_t> bytes = take(count);
    std::memcpy(to, bytes.data(), bytes.size());
    to += bytes.size();
    count -= bytes.size();
  }
}

} // namespace pxcodec
