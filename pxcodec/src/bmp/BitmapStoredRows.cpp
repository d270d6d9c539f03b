#include "BitmapStoredRows.h"

#include "CodecError.h"

#include <algorithm>
#include <string>

namespace pxcodec {
namespace {

constexpr uint64_t kBlockBytes = 1 << 20;

} // namespace

BitmapStoredRows::BitmapStoredRows(ByteSource &source, const BitmapHeader &header)
    : source_(source), name_(header.name),
      inMemory_(source.memory() != nullptr ? source.memory() + header.pixelOffset : nullptr),
      offset_(header.pixelOffset), stride_(header.stride), usedRowBytes_(header.usedRowBytes()),
      height_(header.height), topDown_(header.topDown) {
  if (inMemory_ != nullptr)
    return;
  blockRows_ = static_cast<uint32_t>(std::clamp<uint64_t>(kBlockBytes / stride_, 1, header.height));
  block_.resize(blockRows_ * stride_);
}

const uint8_t *BitmapStoredRows::row(uint32_t y) {
  if (inMemory_ != nullptr)
    return inMemory_ + storedIndex(y) * stride_;
  if (y < blockTop_ || y - blockTop_ >= blockCount_)
    load(y);
  uint32_t inBlock = topDown_ ? y - blockTop_ : blockCount_ - 1 - (y - blockTop_);
  return block_.data() + inBlock * stride_;
}

void BitmapStoredRows::load(uint32_t top) {
  uint32_t count = std::min(blockRows_, height_ - top);
  uint64_t firstStored = topDown_ ? top : height_ - top - count;
  uint64_t bytes = count * stride_;
  // The last row of the file may lack its padding.
  uint64_t needed = firstStored + count == height_ ? bytes - (stride_ - usedRowBytes_) : bytes;
  size_t got = source_.readSome(offset_ + firstStored * stride_, block_.data(), bytes);
  if (got < needed)
    Fail(PXCODEC_ERROR_TRUNCATED, "the " + std::string(name_) + " pixel data is truncated");
  blockTop_ = top;
  blockCount_ = count;
}

} // namespace pxcodec
