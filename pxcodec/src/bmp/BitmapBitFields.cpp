#include "BitmapBitFields.h"

#include <bit>

namespace pxcodec {
namespace {

constexpr int kMaxTableBits = 16;

uint32_t LoadPixel(const uint8_t *at, size_t bytes) {
  uint32_t pixel = at[0] | uint32_t{at[1]} << 8;
  if (bytes == 4)
    pixel |= uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
  return pixel;
}

// The byte of a little-endian 32-bit pixel that a mask covers exactly, or -1.
int WholeByteOf(uint32_t mask) {
  for (int byte = 0; byte < 4; ++byte)
    if (mask == 0xFFu << (8 * byte))
      return byte;
  return -1;
}

} // namespace

BitFieldChannel::BitFieldChannel(uint32_t mask) : mask_(mask) {
  if (mask == 0) {
    table_.assign(1, 255);
    return;
  }
  shift_ = std::countr_zero(mask);
  int bits = std::popcount(mask);
  maximum_ = (uint64_t{1} << bits) - 1;
  if (bits <= kMaxTableBits) {
    table_.resize(maximum_ + 1);
    for (uint32_t value = 0; value <= maximum_; ++value)
      table_[value] = scale(value);
  }
}

uint8_t BitFieldChannel::scale(uint32_t value) const {
  return static_cast<uint8_t>((uint64_t{value} * 255 + maximum_ / 2) / maximum_);
}

BitFieldsUnpacker::BitFieldsUnpacker(const ChannelMasks &masks, uint16_t bitsPerPixel)
    : red_(masks.red), green_(masks.green), blue_(masks.blue), alpha_(masks.alpha), pixelBytes_(bitsPerPixel / 8),
      hasAlpha_(masks.alpha != 0) {
  const uint32_t all[] = {masks.red, masks.green, masks.blue, masks.alpha};
  wholeBytes_ = pixelBytes_ == 4;
  for (int channel = 0; channel < 4 && wholeBytes_; ++channel) {
    int byte = WholeByteOf(all[channel]);
    wholeBytes_ = byte >= 0 || (channel == 3 && all[channel] == 0);
    byteOf_[channel] = static_cast<uint8_t>(byte);
  }
}

void BitFieldsUnpacker::unpack(const uint8_t *stored, uint8_t *pixels, uint32_t width, bool withAlpha) const {
  if (wholeBytes_ && !withAlpha)
    gatherBytes<false>(stored, pixels, width);
  else if (wholeBytes_ && hasAlpha_)
    gatherBytes<true>(stored, pixels, width);
  else if (pixelBytes_ == 2)
    withAlpha ? unpackWith<2, true>(stored, pixels, width) : unpackWith<2, false>(stored, pixels, width);
  else
    withAlpha ? unpackWith<4, true>(stored, pixels, width) : unpackWith<4, false>(stored, pixels, width);
}

template <size_t PixelBytes, bool WithAlpha>
void BitFieldsUnpacker::unpackWith(const uint8_t *stored, uint8_t *pixels, uint32_t width) const {
  for (uint32_t x = 0; x < width; ++x, stored += PixelBytes) {
    uint32_t pixel = LoadPixel(stored, PixelBytes);
    *pixels++ = red_(pixel);
    *pixels++ = green_(pixel);
    *pixels++ = blue_(pixel);
    if constexpr (WithAlpha)
      *pixels++ = alpha_(pixel);
  }
}

template <bool WithAlpha>
void BitFieldsUnpacker::gatherBytes(const uint8_t *stored, uint8_t *pixels, uint32_t width) const {
  const size_t r = byteOf_[0], g = byteOf_[1], b = byteOf_[2], a = byteOf_[3];
  for (uint32_t x = 0; x < width; ++x, stored += 4) {
    *pixels++ = stored[r];
    *pixels++ = stored[g];
    *pixels++ = stored[b];
    if constexpr (WithAlpha)
      *pixels++ = stored[a];
  }
}

} // namespace pxcodec
