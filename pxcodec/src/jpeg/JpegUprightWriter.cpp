#include "JpegUprightWriter.h"

#include <algorithm>
#include <cstring>

namespace pxcodec {
namespace {

// A band of stored rows to turn into columns: large enough that each span written is long, small
// enough that a huge picture costs no more memory than a photo.
constexpr size_t kBandBytes = 16 << 20;
// Columns turned into rows at a time: enough to read each stored row in runs of several pixels,
// few enough to keep the rows being filled in the cache.
constexpr uint32_t kColumnsAtATime = 32;

template <size_t PixelBytes> void ReversePixels(uint8_t *pixels, uint32_t count) {
  uint8_t *left = pixels;
  uint8_t *right = pixels + size_t{count - 1} * PixelBytes;
  for (; left < right; left += PixelBytes, right -= PixelBytes)
    std::swap_ranges(left, left + PixelBytes, right);
}

// Copies columns [first, first + count) of rowCount rows into count rows of rowCount pixels each.
template <size_t PixelBytes>
void GatherColumns(const uint8_t *rows, size_t rowBytes, uint32_t rowCount, uint32_t first, uint32_t count,
                   uint8_t *columns) {
  size_t columnBytes = size_t{rowCount} * PixelBytes;
  for (uint32_t y = 0; y < rowCount; ++y) {
    const uint8_t *from = rows + y * rowBytes + size_t{first} * PixelBytes;
    uint8_t *to = columns + size_t{y} * PixelBytes;
    for (uint32_t column = 0; column < count; ++column, from += PixelBytes, to += columnBytes)
      std::memcpy(to, from, PixelBytes);
  }
}

} // namespace

JpegUprightWriter::JpegUprightWriter(BitmapWriter &bitmap, Orientation orientation, uint32_t storedWidth,
                                     uint32_t storedHeight, size_t bytesPerPixel)
    : bitmap_(bitmap), orientation_(orientation), storedWidth_(storedWidth), storedHeight_(storedHeight),
      bytesPerPixel_(bytesPerPixel), storedRowBytes_(size_t{storedWidth} * bytesPerPixel),
      bandRows_(orientation.transposes ? uint32_t(std::clamp<size_t>(kBandBytes / storedRowBytes_, 1, storedHeight))
                                       : 1) {
  // A strip that starts just before the band's last row ends kStripRows - 1 rows past it.
  size_t mostRows = bandRows_ + kStripRows - 1;
  rows_.resize(storedRowBytes_ * mostRows);
  if (orientation.transposes)
    columns_.resize(kColumnsAtATime * mostRows * bytesPerPixel);
}

uint8_t *JpegUprightWriter::storedRow(uint32_t y) { return rows_.data() + size_t{y - bandFirst_} * storedRowBytes_; }

void JpegUprightWriter::rowsStored(uint32_t first, uint32_t count) {
  uint32_t end = first + count;
  if (end - bandFirst_ < bandRows_ && end < storedHeight_)
    return;
  if (orientation_.transposes)
    writeBandAsColumns(end);
  else
    for (uint32_t y = bandFirst_; y < end; ++y)
      writeUpright(y, storedRow(y));
  bandFirst_ = end;
}

void JpegUprightWriter::mirror(uint8_t *pixels, uint32_t count) const {
  if (bytesPerPixel_ == 1)
    ReversePixels<1>(pixels, count);
  else
    ReversePixels<3>(pixels, count);
}

void JpegUprightWriter::writeUpright(uint32_t y, uint8_t *row) {
  if (orientation_.mirrors)
    mirror(row, storedWidth_);
  bitmap_.writeFileOrderRow(orientation_.flips ? storedHeight_ - 1 - y : y, row);
}

// Stored rows [bandFirst_, end) become columns [bandFirst_, end) of the upright picture, or the
// same count from its right edge when it is mirrored.
void JpegUprightWriter::writeBandAsColumns(uint32_t end) {
  uint32_t rowCount = end - bandFirst_;
  uint32_t x = orientation_.mirrors ? storedHeight_ - end : bandFirst_;
  size_t spanBytes = size_t{rowCount} * bytesPerPixel_;
  for (uint32_t first = 0; first < storedWidth_; first += kColumnsAtATime) {
    uint32_t count = std::min(kColumnsAtATime, storedWidth_ - first);
    if (bytesPerPixel_ == 1)
      GatherColumns<1>(rows_.data(), storedRowBytes_, rowCount, first, count, columns_.data());
    else
      GatherColumns<3>(rows_.data(), storedRowBytes_, rowCount, first, count, columns_.data());
    for (uint32_t column = 0; column < count; ++column) {
      uint8_t *span = columns_.data() + column * spanBytes;
      if (orientation_.mirrors)
        mirror(span, rowCount);
      uint32_t y = first + column;
      bitmap_.writeFileOrderSpan(orientation_.flips ? storedWidth_ - 1 - y : y, x, span, rowCount);
    }
  }
}

} // namespace pxcodec
