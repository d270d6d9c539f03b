// Unpacks 16- and 32-bit pixels whose channels are given by bit masks into 8-bit red, green, blue (and
// alpha). A channel of n bits is scaled by rounding v * 255 / (2^n - 1), so that full intensity stays
// full and every width, from 1 to 32 bits, spreads evenly over 0..255.
#pragma once

#include "BitmapHeader.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

class BitFieldChannel {
public:
  // A mask of 0 is a channel the pixels do not carry; it reads as full intensity.
  explicit BitFieldChannel(uint32_t mask);

  uint8_t operator()(uint32_t pixel) const {
    uint32_t value = (pixel & mask_) >> shift_;
    return table_.empty() ? scale(value) : table_[value];
  }

private:
  uint8_t scale(uint32_t value) const;

  uint32_t mask_;
  int shift_ = 0;
  uint64_t maximum_ = 0;
  std::vector<uint8_t> table_; // the scaled value of every raw value, for channels of up to 16 bits
};

class BitFieldsUnpacker {
public:
  BitFieldsUnpacker(const ChannelMasks &masks, uint16_t bitsPerPixel);

  // Unpacks width stored pixels into R,G,B, or R,G,B,A when withAlpha is set.
  void unpack(const uint8_t *stored, uint8_t *pixels, uint32_t width, bool withAlpha) const;

private:
  template <size_t PixelBytes, bool WithAlpha> void unpackWith(const uint8_t *stored, uint8_t *pixels, uint32_t width) const;
  template <bool WithAlpha> void gatherBytes(const uint8_t *stored, uint8_t *pixels, uint32_t width) const;

  BitFieldChannel red_, green_, blue_, alpha_;
  size_t pixelBytes_;
  bool hasAlpha_;
  // When every channel is one whole byte of a 32-bit pixel: where each channel's byte sits.
  bool wholeBytes_ = false;
  uint8_t byteOf_[4] = {};
};

} // namespace pxcodec
