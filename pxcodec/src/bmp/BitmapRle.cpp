#include "BitmapRle.h"

#include "BitmapIndices.h"
#include "CodecError.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pxcodec {
namespace {

constexpr uint64_t kBlockBytes = 1 << 20;

enum Escape : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

// The coded bytes from the pixel offset to the end of the source: where they are when the source is in
// memory, otherwise read in blocks.
class CodeStream {
public:
  CodeStream(ByteSource &source, uint64_t offset, const char *name)
      : source_(source), name_(name), position_(offset), end_(source.size()) {
    if (source.memory() != nullptr) {
      data_ = source.memory() + offset;
      filled_ = end_ - offset;
    } else {
      buffer_.resize(std::min(kBlockBytes, end_ - offset));
    }
  }

  bool atEnd() { return at_ == filled_ && !refill(); }

  // The bytes not taken yet.
  uint64_t left() const { return end_ - position_ - at_; }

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
    filled_ = source_.readSome(position_, buffer_.data(), buffer_.size());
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

class RleDecoder {
public:
  RleDecoder(ByteSource &source, const BitmapHeader &header, const BitmapLeniency &leniency)
      : codes_(source, header.pixelOffset, header.name), name_(header.name), encoding_(header.encoding),
        width_(header.width), height_(header.height), paletteSize_(header.palette.size()),
        forgiving_(leniency.forgivingRunLengths) {
    picture_.pixelBytes = encoding_ == BitmapEncoding::Rle24 ? 3 : 1;
    picture_.pixels.resize(uint64_t{width_} * height_ * picture_.pixelBytes);
  }

  RlePicture decode() {
    while (!pictureEnds()) {
      uint8_t count = codes_.next();
      uint8_t code = codes_.next();
      if (count > 0) {
        repeat(count, code);
        continue;
      }
      switch (code) {
      case kEndOfLine: endLine(); break;
      case kEndOfBitmap: endBitmap(); return std::move(picture_);
      case kDelta: moveBy(); break;
      default: copy(code); break;
      }
    }
    return std::move(picture_);
  }

private:
  // Pixels are numbered row by row from the bottom-left one; a row just filled (x == width) ends where
  // the next one starts.
  uint64_t position() const { return y_ * width_ + x_; }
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

  void requireRoom(uint32_t count) const {
    if (!forgiving_ && (y_ >= height_ || x_ + count > width_))
      failMalformed("code runs past the end of a row");
  }

  // Pixels past the row's end, which only forgiving codes reach, are dropped.
  void put(uint8_t index) {
    if (x_ < width_) {
      CheckIndices(&index, 1, paletteSize_, name_);
      picture_.pixels[position()] = index;
    }
    ++x_;
  }

  void putColour(uint8_t blue, uint8_t green, uint8_t red) {
    if (x_ < width_) {
      uint8_t *to = picture_.pixels.data() + position() * 3;
      to[0] = red;
      to[1] = green;
      to[2] = blue;
    }
    ++x_;
  }

  // A run of one colour, or for RLE4 of two taking turns; pixels past the row's end are dropped.
  void repeat(uint32_t count, uint8_t value) {
    requireRoom(count);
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
    if (inside > 0) {
      uint8_t *to = picture_.pixels.data() + position();
      for (uint64_t i = 0; i < inside; ++i)
        to[i] = indices[i % 2];
    }
    x_ += count;
  }

  // A literal run: count pixels stored one by one, padded to an even number of bytes.
  void copy(uint32_t count) {
    requireRoom(count);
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
    uint64_t from = position(), to = y * width_ + x;
    if (!forgiving_ && to > from) {
      if (!picture_.undefined.empty() && picture_.undefined.back().end == from)
        picture_.undefined.back().end = to;
      else
        picture_.undefined.push_back({from, to});
    }
    x_ = x;
    y_ = y;
  }

  CodeStream codes_;
  const char *name_;
  BitmapEncoding encoding_;
  uint32_t width_;
  uint32_t height_;
  size_t paletteSize_;
  bool forgiving_;
  uint64_t x_ = 0;
  uint64_t y_ = 0;
  RlePicture picture_;
};

} // namespace

RlePicture DecodeRle(ByteSource &source, const BitmapHeader &header, const BitmapLeniency &leniency) {
  return RleDecoder(source, header, leniency).decode();
}

} // namespace pxcodec
