// The stored rows of an uncompressed bitmap, handed out top to bottom. Rows already in memory are used
// where they are; those of a file are read by offset in blocks of about 1 MiB, so a picture of any size
// streams through a small buffer, and a bottom-up file is read backwards, block by block.
#pragma once

#include "BitmapHeader.h"
#include "ByteSource.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

class BitmapStoredRows {
public:
  // The source must hold the pixel data the header describes (CheckPixelData).
  BitmapStoredRows(ByteSource &source, const BitmapHeader &header);

  // The stored bytes of row y (0 = top); valid until the next call.
  const uint8_t *row(uint32_t y);

private:
  uint64_t storedIndex(uint32_t y) const { return topDown_ ? y : height_ - 1 - y; }
  void load(uint32_t top);

  ByteSource &source_;
  const char *name_;
  const uint8_t *inMemory_; // the first stored row, when the source is in memory
  uint64_t offset_;
  uint64_t stride_;
  uint64_t usedRowBytes_;
  uint32_t height_;
  bool topDown_;
  uint32_t blockRows_ = 0;
  uint32_t blockTop_ = 0;
  uint32_t blockCount_ = 0;
  std::vector<uint8_t> block_;
};

} // namespace pxcodec
