#include "BitmapRle.h"

#include "BitmapIndices.h"
#include "CodecError.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pxcodec {
namespace {

constexpr uint64_t kBlockBytes = 1 << 20;

enum Escape : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

// The coded bytes in [begin, end) of the source: where they are when the source is in memory,
// otherwise read in blocks.
class CodeStream {
public:
  CodeStream(ByteSource &source, uint64_t begin, uint64_t end, const char *name)
      : source_(source), name_(name), position_(begin), end_(end) {
    if (source.memory() != nullptr) {
      data_ = source.memory() + begin;
      filled_ = end - begin;
    } else {
      buffer_.resize(std::min(kBlockBytes, end - begin));
    }
  }

  bool atEnd() { return at_ == filled_ && !refill(); }

  // Where the next byte is in the source.
  uint64_t offset() const { return position_ + at_; }
  // The bytes not taken yet.
  uint64_t left() const { return end_ - offset(); }

  uint8_t next() {
    if (at_ == filled_ && !refill())
      Fail(PXCODEC_ERROR_TRUNCATED, "the " + std::string(name_) + " run-length data is truncated");
    return data_[at_++];
  }

private:
  bool refill() {
    if (buffer_.empty())
      return false;
    position_ += filled_;
    filled_ = source_.readSome(position_, buffer_.data(), std::min<uint64_t>(buffer_.size(), end_ - position_));
    data_ = buffer_.data();
    at_ = 0;
    return filled_ > 0;
  }

  ByteSource &source_;
  const char *name_;
  uint64_t position_; // of data_[0]
  uint64_t end_;
  std::vector<uint8_t> buffer_;
  const uint8_t *data_ = nullptr;
  size_t at_ = 0;
  size_t filled_ = 0;
};

// Follows the codes from a position in the picture: checking them all, or giving the pixels of one
// row into a buffer.
class RleDecoder {
public:
  RleDecoder(CodeStream &codes, const BitmapHeader &header, const BitmapLeniency &leniency, uint64_t x, uint64_t y)
      : codes_(codes), name_(header.name), encoding_(header.encoding), width_(header.width), height_(header.height),
        paddedWidth_(PaddedWidth(header)), paletteSize_(header.palette.size()),
        forgiving_(leniency.forgivingRunLengths), x_(x), y_(y) {}

  // Decodes the row's pixels into pixels and defined, up to the end of the codes.
  void decodeRow(uint8_t *pixels, uint8_t *defined) {
    pixels_ = pixels;
    defined_ = defined;
    while (!codes_.atEnd() && step()) {
    }
  }

  // Checks the codes to the end of the picture, calling rowReached(y, x) before the first code that
  // starts in row y or later; returns whether they leave pixels undefined.
  template <typename RowReached> bool check(RowReached rowReached) {
    while (!pictureEnds()) {
      rowReached(y_, x_);
      if (!step())
        break;
    }
    return undefined_;
  }

private:
  // Takes one code; false after the end of the bitmap.
  bool step() {
    uint8_t count = codes_.next();
    uint8_t code = codes_.next();
    if (count > 0) {
      repeat(count, code);
      return true;
    }
    switch (code) {
    case kEndOfLine: endLine(); break;
    case kEndOfBitmap: endBitmap(); return false;
    case kDelta: moveBy(); break;
    default: copy(code); break;
    }
    return true;
  }

  // The pixels a stored row has room for with its padding to four bytes. Some writers code the padding
  // too, as runs of one colour, so runs may reach that far; the pixels past the row's end are dropped.
  static uint64_t PaddedWidth(const BitmapHeader &header) {
    uint64_t storedBytes = (header.usedRowBytes() + 3) / 4 * 4;
    return storedBytes * 8 / header.bitsPerPixel;
  }

  // Pixels are numbered row by row from the bottom-left one; a row just filled (x >= width) ends where
  // the next one starts.
  uint64_t position() const { return y_ * width_ + std::min<uint64_t>(x_, width_); }
  uint64_t total() const { return uint64_t{height_} * width_; }

  // Strict codes end with the picture or with an end-of-bitmap code; forgiving ones also with the
  // bytes, or once they move below the last row.
  bool pictureEnds() {
    if (forgiving_)
      return y_ >= height_ || codes_.left() < 2;
    return codes_.atEnd() && position() == total();
  }

  [[noreturn]] void failMalformed(const char *what) const {
    Fail(PXCODEC_ERROR_MALFORMED, std::string(name_) + " run-length " + what);
  }

  void requireRoom(uint32_t count, uint64_t rowEnd) const {
    if (!forgiving_ && (y_ >= height_ || x_ + count > rowEnd))
      failMalformed("code runs past the end of a row");
  }

  // Pixels past the row's end, in its padding or, with forgiving codes, beyond, are dropped.
  uint8_t *pixelAt() {
    if (pixels_ == nullptr || x_ >= width_)
      return nullptr;
    defined_[x_] = 1;
    return pixels_ + x_ * (encoding_ == BitmapEncoding::Rle24 ? 3 : 1);
  }

  void put(uint8_t index) {
    if (x_ < width_)
      CheckIndices(&index, 1, paletteSize_, name_);
    if (uint8_t *to = pixelAt())
      *to = index;
    ++x_;
  }

  void putColour(uint8_t blue, uint8_t green, uint8_t red) {
    if (uint8_t *to = pixelAt()) {
      to[0] = red;
      to[1] = green;
      to[2] = blue;
    }
    ++x_;
  }

  // A run of one colour, or for RLE4 of two taking turns; pixels past the row's end are dropped.
  void repeat(uint32_t count, uint8_t value) {
    requireRoom(count, paddedWidth_);
    if (encoding_ == BitmapEncoding::Rle24) {
      uint8_t green = codes_.next();
      uint8_t red = codes_.next();
      for (uint32_t i = 0; i < count; ++i)
        putColour(value, green, red);
      return;
    }
    bool four = encoding_ == BitmapEncoding::Rle4;
    const uint8_t indices[] = {four ? uint8_t(value >> 4) : value, four ? uint8_t(value & 0x0F) : value};
    uint64_t inside = x_ < width_ ? std::min<uint64_t>(count, width_ - x_) : 0;
    CheckIndices(indices, std::min<uint64_t>(inside, 2), paletteSize_, name_);
    if (inside > 0 && pixels_ != nullptr) {
      for (uint64_t i = 0; i < inside; ++i)
        pixels_[x_ + i] = indices[i % 2];
      std::memset(defined_ + x_, 1, inside);
    }
    x_ += count;
  }

  // A literal run: count pixels stored one by one, padded to an even number of bytes.
  void copy(uint32_t count) {
    requireRoom(count, width_);
    uint64_t bytes = count;
    if (encoding_ == BitmapEncoding::Rle24) {
      bytes = 3 * uint64_t{count};
      for (uint32_t i = 0; i < count; ++i) {
        uint8_t blue = codes_.next();
        uint8_t green = codes_.next();
        putColour(blue, green, codes_.next());
      }
    } else if (encoding_ == BitmapEncoding::Rle4) {
      bytes = (count + 1) / 2;
      for (uint32_t i = 0; i < count; i += 2) {
        uint8_t pair = codes_.next();
        put(pair >> 4);
        if (i + 1 < count)
          put(pair & 0x0F);
      }
    } else {
      for (uint32_t i = 0; i < count; ++i)
        put(codes_.next());
    }
    if (bytes % 2 != 0)
      codes_.next();
  }

  void endLine() {
    if (!forgiving_ && y_ >= height_)
      failMalformed("data goes on past the last row");
    moveTo(0, y_ + 1);
  }

  void endBitmap() {
    if (!forgiving_)
      moveTo(0, height_);
  }

  void moveBy() {
    uint8_t right = codes_.next();
    uint8_t up = codes_.next();
    uint64_t x = x_ + right, y = y_ + up;
    if (!forgiving_ && (x > width_ || y > height_ || (y == height_ && x > 0)))
      failMalformed("delta moves outside the picture");
    moveTo(x, y);
  }

  // Moves forward; the pixels passed over stay undefined, or with forgiving codes keep colour 0.
  void moveTo(uint64_t x, uint64_t y) {
    undefined_ |= !forgiving_ && y * width_ + x > position();
    x_ = x;
    y_ = y;
  }

  CodeStream &codes_;
  const char *name_;
  BitmapEncoding encoding_;
  uint32_t width_;
  uint32_t height_;
  uint64_t paddedWidth_;
  size_t paletteSize_;
  bool forgiving_;
  uint64_t x_;
  uint64_t y_;
  bool undefined_ = false;
  uint8_t *pixels_ = nullptr; // the row being decoded, if any
  uint8_t *defined_ = nullptr;
};

} // namespace

RleRows::RleRows(ByteSource &source, const BitmapHeader &header, const BitmapLeniency &leniency)
    : source_(source), header_(header), leniency_(leniency) {
  starts_.reserve(size_t{header.height} + 1);
  CodeStream codes(source, header.pixelOffset, source.size(), header.name);
  RleDecoder decoder(codes, header, leniency, 0, 0);
  leavesUndefined_ = decoder.check([&](uint64_t y, uint64_t x) {
    while (starts_.size() <= std::min<uint64_t>(y, header.height))
      starts_.push_back({codes.offset(), x});
  });
  // Rows the codes never reach, and the end of the codes.
  starts_.resize(size_t{header.height} + 1, RowStart{codes.offset(), 0});
}

// A row's codes lie between its start and the next row's: they all begin in this row, and the last of
// them leaves it.
void RleRows::decodeRow(uint32_t row, uint8_t *pixels, uint8_t *defined) {
  std::memset(pixels, 0, size_t{header_.width} * pixelBytes());
  std::memset(defined, 0, header_.width);
  const RowStart &start = starts_[row];
  CodeStream codes(source_, start.offset, starts_[row + 1].offset, header_.name);
  RleDecoder(codes, header_, leniency_, start.x, row).decodeRow(pixels, defined);
}

} // namespace pxcodec
