#include "BitmapWriter.h"

#include "BitmapMetadata.h"

#include "CodecError.h"
#include "Limits.h"
#include "PixelRows.h"
#include "LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pxcodec {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kV5HeaderBytes = 124;
constexpr size_t kBlockBytes = 1 << 20;
constexpr uint32_t kSrgbColourSpace = 0x73524742; // LCS_sRGB
constexpr uint32_t kEmbeddedProfile = 0x4D424544; // PROFILE_EMBEDDED

uint16_t BitsPerPixel(PixelLayout layout) {
  switch (layout) {
  case PixelLayout::Indexed8: return 8;
  case PixelLayout::Rgb24: return 24;
  case PixelLayout::Rgba32: return 32;
  }
  return 24;
}

// Alpha and a colour profile need a BITMAPV5HEADER; other pictures have the plain header every reader knows.
bool NeedsV5Header(const PictureFormat &format) {
  return format.layout == PixelLayout::Rgba32 || !format.metadata.iccProfile.empty();
}

std::vector<uint8_t> Headers(const PictureFormat &format, uint32_t pixelOffset, uint32_t imageBytes,
                             uint32_t fileBytes) {
  bool alpha = format.layout == PixelLayout::Rgba32;
  bool v5 = NeedsV5Header(format);
  size_t infoBytes = v5 ? kV5HeaderBytes : kInfoHeaderBytes;
  std::vector<uint8_t> headers(pixelOffset, 0);
  uint8_t *file = headers.data();
  file[0] = 'B';
  file[1] = 'M';
  WriteU32(file + 2, fileBytes);
  WriteU32(file + 10, pixelOffset);

  uint8_t *info = file + kFileHeaderBytes;
  WriteU32(info + 0, static_cast<uint32_t>(infoBytes));
  WriteU32(info + 4, format.width);
  WriteU32(info + 8, format.height); // positive: bottom-up
  WriteU16(info + 12, 1);
  WriteU16(info + 14, BitsPerPixel(format.layout));
  WriteU32(info + 16, alpha ? 3 : 0); // BI_BITFIELDS for the alpha layout, BI_RGB otherwise
  WriteU32(info + 20, imageBytes);
  WriteU32(info + 24, format.pixelsPerMetreX);
  WriteU32(info + 28, format.pixelsPerMetreY);
  if (format.layout == PixelLayout::Indexed8) {
    WriteU32(info + 32, static_cast<uint32_t>(format.palette.size()));
    uint8_t *entry = info + infoBytes;
    for (const Rgba &colour : format.palette) {
      entry[0] = colour.b;
      entry[1] = colour.g;
      entry[2] = colour.r;
      entry += 4;
    }
  }
  if (alpha) {
    WriteU32(info + 40, 0x00FF0000);
    WriteU32(info + 44, 0x0000FF00);
    WriteU32(info + 48, 0x000000FF);
    WriteU32(info + 52, 0xFF000000);
  }
  if (v5) {
    const std::vector<uint8_t> &profile = format.metadata.iccProfile;
    WriteU32(info + 56, profile.empty() ? kSrgbColourSpace : kEmbeddedProfile);
    WriteU32(info + 108, 4); // LCS_GM_IMAGES
    if (!profile.empty()) {
      // The profile follows the pixels; its place counts from the start of the info header.
      WriteU32(info + 112, pixelOffset + imageBytes - static_cast<uint32_t>(kFileHeaderBytes));
      WriteU32(info + 116, static_cast<uint32_t>(profile.size()));
    }
  }
  return headers;
}

} // namespace

void ToBitmapOrder(PixelLayout layout, const uint8_t *from, uint8_t *to, uint32_t width) {
  if (layout == PixelLayout::Indexed8) {
    std::memcpy(to, from, width);
    return;
  }
  if (layout == PixelLayout::Rgb24)
    ConvertPixels<kRgbBytes, kBgrBytes>(from, to, width);
  else
    ConvertPixels<kRgbaBytes, kBgraBytes>(from, to, width);
}

BitmapWriter::BitmapWriter(const BitmapDestination &destination, const PictureFormat &format, KeptMetadata kept)
    : format_(format), memory_(destination.memory), kept_(kept) {
  if (kept == KeptMetadata::None)
    prepareSrgb();
  DropUnkeptMetadata(format_.metadata, kept);
  if (!memory_)
    file_.emplace(destination.path);
  if (format_.layout == PixelLayout::Indexed8 && (format_.palette.empty() || format_.palette.size() > 256))
    Fail(PXCODEC_ERROR_INTERNAL, "a bitmap palette must hold 1 to 256 colours");
  stride_ = (format_.rowBytes() + 3) & ~size_t{3};
  size_t infoBytes = NeedsV5Header(format_) ? kV5HeaderBytes : kInfoHeaderBytes;
  pixelOffset_ = kFileHeaderBytes + infoBytes + 4 * format_.palette.size() * (format_.layout == PixelLayout::Indexed8);
  uint64_t imageBytes = uint64_t{stride_} * format_.height;
  // The size in the file header covers the profile but not the metadata block that follows it.
  uint64_t fileBytes = pixelOffset_ + imageBytes + format_.metadata.iccProfile.size();
  if (format_.width == 0 || format_.height == 0 || format_.width > kMaxDimension || format_.height > kMaxDimension ||
      fileBytes > kMaxBitmapFileBytes)
    Fail(PXCODEC_ERROR_LIMIT, "a picture of " + std::to_string(format_.width) + "x" +
                                  std::to_string(format_.height) + " pixels does not fit a bitmap file");
  std::vector<uint8_t> headers = Headers(format_, static_cast<uint32_t>(pixelOffset_), static_cast<uint32_t>(imageBytes),
                                         static_cast<uint32_t>(fileBytes));
  if (memory_)
    memory_->assign(fileBytes, 0);
  writeAt(0, headers.data(), headers.size());
  blockCapacity_ = static_cast<uint32_t>(std::clamp<size_t>(kBlockBytes / stride_, 1, format_.height));
  block_.assign(blockCapacity_ * stride_, 0);
}

void BitmapWriter::prepareSrgb() { srgb_ = MoveIntoSrgb(format_, RowOrder::BlueFirst); }

void BitmapWriter::writeRow(uint32_t y, const uint8_t *pixels) {
  ToBitmapOrder(format_.layout, pixels, slotForRow(y), format_.width);
}

void BitmapWriter::writeFileOrderRow(uint32_t y, const uint8_t *pixels) {
  std::memcpy(slotForRow(y), pixels, format_.rowBytes());
}

void BitmapWriter::writeFileOrderSpan(uint32_t y, uint32_t x, const uint8_t *pixels, uint32_t count) {
  if (y >= format_.height || x > format_.width || count > format_.width - x)
    Fail(PXCODEC_ERROR_INTERNAL, "a span of " + std::to_string(count) + " pixels at " + std::to_string(x) + "," +
                                     std::to_string(y) + " is outside a bitmap of " + std::to_string(format_.width) +
                                     "x" + std::to_string(format_.height) + " pixels");
  uint64_t fileRow = format_.height - 1 - y;
  std::vector<uint8_t> converted;
  if (srgb_) {
    converted.resize(count * format_.bytesPerPixel());
    srgb_->convert(pixels, converted.data(), count);
    pixels = converted.data();
  }
  writeAt(pixelOffset_ + fileRow * stride_ + uint64_t{x} * format_.bytesPerPixel(), pixels,
          count * format_.bytesPerPixel());
  pixelsWritten_ += count;
}

uint8_t *BitmapWriter::slotForRow(uint32_t y) {
  if (y >= format_.height)
    Fail(PXCODEC_ERROR_INTERNAL, "row " + std::to_string(y) + " is outside a bitmap of " +
                                     std::to_string(format_.height) + " rows");
  uint32_t fileRow = format_.height - 1 - y;
  bool below = blockEnd_ > blockBegin_ && fileRow + 1 == blockBegin_ && fileRow >= blockBase_;
  bool above = blockEnd_ > blockBegin_ && fileRow == blockEnd_ && fileRow < blockBase_ + blockCapacity_;
  if (above)
    ascending_ = true;
  if (!below && !above) {
    flushBlock();
    // Top-down decoders fill the file from its end backwards, so a block grows downwards by default.
    if (ascending_)
      blockBase_ = fileRow;
    else
      blockBase_ = fileRow >= blockCapacity_ - 1 ? fileRow - (blockCapacity_ - 1) : 0;
    blockBegin_ = fileRow;
    blockEnd_ = fileRow;
  }
  pixelsWritten_ += format_.width;
  blockBegin_ = std::min(blockBegin_, fileRow);
  blockEnd_ = std::max(blockEnd_, fileRow + 1);
  return block_.data() + (fileRow - blockBase_) * stride_;
}

void BitmapWriter::flushBlock() {
  if (srgb_)
    for (uint32_t row = blockBegin_; row < blockEnd_; ++row) {
      uint8_t *pixels = block_.data() + (row - blockBase_) * stride_;
      srgb_->convert(pixels, pixels, format_.width);
    }
  if (blockEnd_ > blockBegin_)
    writeAt(pixelOffset_ + uint64_t{blockBegin_} * stride_, block_.data() + (blockBegin_ - blockBase_) * stride_,
            (blockEnd_ - blockBegin_) * stride_);
  blockBegin_ = blockEnd_ = 0;
}

void BitmapWriter::addLateMetadata(PictureMetadata more) {
  DropUnkeptMetadata(more, kept_);
  PictureMetadata &metadata = format_.metadata;
  if (metadata.exif.empty())
    metadata.exif = std::move(more.exif);
  if (metadata.xmp.empty())
    metadata.xmp = std::move(more.xmp);
  for (PngChunkCopy &chunk : more.pngChunks)
    metadata.pngChunks.push_back(std::move(chunk));
}

void BitmapWriter::commit() {
  uint64_t pixels = uint64_t{format_.width} * format_.height;
  if (pixelsWritten_ != pixels)
    Fail(PXCODEC_ERROR_INTERNAL, "the bitmap got " + std::to_string(pixelsWritten_) + " of its " +
                                     std::to_string(pixels) + " pixels");
  flushBlock();
  // Spans leave the rows' padding unwritten, and so the file short when its last row has some.
  static constexpr uint8_t kPadding[3] = {};
  if (size_t padding = stride_ - format_.rowBytes(); padding > 0)
    writeAt(pixelOffset_ + uint64_t{stride_} * format_.height - padding, kPadding, padding);
  uint64_t end = pixelOffset_ + uint64_t{stride_} * format_.height;
  const std::vector<uint8_t> &profile = format_.metadata.iccProfile;
  writeAt(end, profile.data(), profile.size());
  if (file_) {
    // Only a file carries the metadata block; a bitmap in memory is drawn and dropped.
    std::vector<uint8_t> block = BitmapMetadataBlock(format_.metadata);
    if (end + profile.size() + block.size() > kMaxBitmapFileBytes)
      Fail(PXCODEC_ERROR_LIMIT, "the picture and its metadata do not fit a bitmap file");
    file_->writeAt(end + profile.size(), block.data(), block.size());
    file_->commit();
  }
}

// Every write lands inside the bitmap: the memory holds it whole from the start.
void BitmapWriter::writeAt(uint64_t offset, const void *bytes, size_t count) {
  if (file_)
    file_->writeAt(offset, bytes, count);
  else if (count > 0)
    std::memcpy(memory_->data() + offset, bytes, count);
}

} // namespace pxcodec
