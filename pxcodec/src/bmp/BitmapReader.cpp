#include "BitmapReader.h"

#include "BitmapIndices.h"
#include "BitmapMetadata.h"
#include "CodecError.h"
#include "PixelRows.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace pxcodec {
namespace {

// Clears the pixels the run-length codes left undefined: they are transparent.
void ClearUndefined(const uint8_t *defined, uint32_t width, uint8_t *pixels) {
  for (uint32_t x = 0; x < width; ++x)
    if (defined[x] == 0)
      std::memset(pixels + 4 * size_t{x}, 0, 4);
}

} // namespace

BitmapReader::BitmapReader(const char *path, const CodecSettings &settings)
    : file_(std::in_place, path), source_(*file_), header_(ReadBitmapHeader(source_, settings)) {
  start(BitmapLeniency{});
  format_.metadata = ReadBitmapMetadata(source_, header_);
}

BitmapReader::BitmapReader(ByteSource &source, BitmapHeader header, const BitmapLeniency &leniency)
    : source_(source), header_(std::move(header)) {
  start(leniency);
}

void BitmapReader::start(const BitmapLeniency &leniency) {
  CheckPixelData(header_, source_.size());
  format_.width = header_.width;
  format_.height = header_.height;
  format_.pixelsPerMetreX = header_.pixelsPerMetreX;
  format_.pixelsPerMetreY = header_.pixelsPerMetreY;
  if (header_.compressed()) {
    rle_.emplace(source_, header_, leniency);
    rleRow_.resize(size_t{header_.width} * rle_->pixelBytes());
    rleDefined_.resize(header_.width);
  } else
    storedRows_.emplace(source_, header_);
  if (header_.encoding == BitmapEncoding::BitFields)
    bitFields_.emplace(header_.masks, header_.bitsPerPixel);
  chooseLayout();
}

void BitmapReader::chooseLayout() {
  bool indexed = header_.encoding == BitmapEncoding::Indexed || header_.encoding == BitmapEncoding::Rle4 ||
                 header_.encoding == BitmapEncoding::Rle8;
  if (rle_ && rle_->leavesUndefined()) {
    format_.layout = PixelLayout::Rgba32;
  } else if (indexed) {
    format_.layout = PixelLayout::Indexed8;
    format_.palette = header_.palette;
    if (!rle_ && header_.palette.size() < size_t{1} << header_.bitsPerPixel)
      checkEveryIndex();
  } else {
    format_.layout = bitFields_ && header_.masks.alpha != 0 && alphaMatters() ? PixelLayout::Rgba32 : PixelLayout::Rgb24;
  }
}

void BitmapReader::checkEveryIndex() {
  std::vector<uint8_t> indices(format_.width);
  for (uint32_t y = 0; y < format_.height; ++y) {
    convertStoredRow(y, indices.data(), PixelLayout::Indexed8);
    CheckIndices(indices.data(), indices.size(), header_.palette.size(), header_.name);
  }
}

// An alpha channel all at full intensity changes nothing. One that is all zero means a fully
// transparent picture when the header declares the alpha mask, but was left unset by its writer when
// the fourth byte is alpha only by default; either way the picture is then opaque.
bool BitmapReader::alphaMatters() {
  bool allZeroIsOpaque = !header_.masks.alphaDeclared;
  std::vector<uint8_t> row(format_.width * size_t{4});
  bool visible = false, transparent = false;
  for (uint32_t y = 0; y < format_.height; ++y) {
    convertStoredRow(y, row.data(), PixelLayout::Rgba32);
    for (size_t i = 3; i < row.size(); i += 4) {
      visible |= row[i] != 0;
      transparent |= row[i] != 255;
    }
    if (transparent && (visible || !allZeroIsOpaque))
      return true;
  }
  return false;
}

void BitmapReader::convertToSrgb() { srgb_ = MoveIntoSrgb(format_, RowOrder::RedFirst); }

void BitmapReader::keepMetadata(KeptMetadata kept) {
  DropUnkeptMetadata(format_.metadata, kept);
  if (kept == KeptMetadata::None)
    convertToSrgb();
}

void BitmapReader::readRow(uint8_t *pixels) {
  if (nextRow_ >= format_.height)
    Fail(PXCODEC_ERROR_INTERNAL, "a row was read past the bottom of the bitmap");
  uint32_t y = nextRow_++;
  if (rle_)
    convertRleRow(y, pixels);
  else
    convertStoredRow(y, pixels, format_.layout);
  if (srgb_)
    srgb_->convert(pixels, pixels, format_.width);
}

void BitmapReader::convertStoredRow(uint32_t y, uint8_t *pixels, PixelLayout layout) {
  const uint8_t *stored = storedRows_->row(y);
  switch (header_.encoding) {
  case BitmapEncoding::Indexed: UnpackIndices(stored, pixels, format_.width, header_.bitsPerPixel); break;
  case BitmapEncoding::Bgr24: ConvertPixels<kBgrBytes, kRgbBytes>(stored, pixels, format_.width); break;
  default: bitFields_->unpack(stored, pixels, format_.width, layout == PixelLayout::Rgba32); break;
  }
}

void BitmapReader::convertRleRow(uint32_t y, uint8_t *pixels) {
  rle_->decodeRow(format_.height - 1 - y, rleRow_.data(), rleDefined_.data());
  if (format_.layout != PixelLayout::Rgba32) {
    std::memcpy(pixels, rleRow_.data(), format_.rowBytes());
    return;
  }
  // The palette's colours are opaque.
  if (rle_->pixelBytes() == 1)
    ExpandIndices<kRgbaBytes>(rleRow_.data(), header_.palette.data(), pixels, format_.width);
  else
    ConvertPixels<kRgbBytes, kRgbaBytes>(rleRow_.data(), pixels, format_.width);
  ClearUndefined(rleDefined_.data(), format_.width, pixels);
}

} // namespace pxcodec
