#include "PngChunkWriter.h"

#include "Crc32.h"
#include "PngFormat.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr size_t kImageDataChunkBytes = size_t{1} << 18;

} // namespace

void PutBigEndian32(uint8_t *at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

PngChunkWriter::PngChunkWriter(const char *path) : file_(path) {
  file_.write(kPngSignature, sizeof kPngSignature);
  imageData_.reserve(kImageDataChunkBytes);
}

void PngChunkWriter::writeChunk(const char (&type)[5], const uint8_t *data, size_t size) {
  uint8_t head[8];
  PutBigEndian32(head, static_cast<uint32_t>(size));
  std::copy(type, type + 4, head + 4);
  uint32_t crc = Crc32(Crc32(0, head + 4, 4), data, size);
  uint8_t tail[4];
  PutBigEndian32(tail, crc);
  file_.write(head, sizeof head);
  file_.write(data, size);
  file_.write(tail, sizeof tail);
}

void PngChunkWriter::appendImageData(const uint8_t *data, size_t size) {
  while (size > 0) {
    size_t room = kImageDataChunkBytes - imageData_.size();
    size_t part = std::min(room, size);
    imageData_.insert(imageData_.end(), data, data + part);
    data += part;
    size -= part;
    if (imageData_.size() == kImageDataChunkBytes)
      flushImageData();
  }
}

void PngChunkWriter::flushImageData() {
  if (!imageData_.empty())
    writeChunk("IDAT", imageData_.data(), imageData_.size());
  imageData_.clear();
}

void PngChunkWriter::commit() {
  flushImageData();
  writeChunk("IEND", nullptr, 0);
  file_.commit();
}

} // namespace pxcodec
