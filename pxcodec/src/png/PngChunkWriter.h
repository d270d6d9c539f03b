// Writes a PNG file chunk by chunk: the signature first, then each chunk with its length and checksum;
// image data goes out in IDAT chunks of a fixed size, and the end marker on commit().
#pragma once

#include "OutputFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pxcodec {

class PngChunkWriter {
public:
  explicit PngChunkWriter(const char *path);

  void writeChunk(const char (&type)[5], const uint8_t *data, size_t size);
  void appendImageData(const uint8_t *data, size_t size);
  // Writes the IEND chunk after any image data still held, and publishes the file.
  void commit();

private:
  void flushImageData();

  OutputFile file_;
  std::vector<uint8_t> imageData_;
};

void PutBigEndian32(uint8_t *at, uint32_t value);

} // namespace pxcodec
