// One row of MCUs of a picture as the JPEG's components see it: luminance and chroma in floating
// point (JFIF's colour transform, not rounded to bytes), chroma averaged over 2 x 2 pixels when it is
// subsampled, and the picture's last column and row repeated out to whole MCUs.
#pragma once

#include "JpegBlockDct.h"
#include "JpegSettings.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

class JpegMcuRowPlanes {
public:
  explicit JpegMcuRowPlanes(const JpegPicture &picture);

  int components() const { return int(planes_.size()); }
  uint32_t mcuRows() const { return mcuRows_; }
  uint32_t mcusPerRow() const { return mcusPerRow_; }
  uint32_t mcuHeight() const { return mcuHeight_; }
  // Blocks of a component in each MCU, across and down: 2 for 4:2:0 luminance, else 1.
  int blocksAcross(int component) const { return component == 0 ? lumaBlocks_ : 1; }

  // Takes an MCU row from count rows of the picture (at most mcuHeight()), one after another in band.
  void load(const uint8_t *band, uint32_t count);
  // The samples, less 128, of block (x, y) of a component in the MCU row, counted in blocks.
  JpegBlock block(int component, uint32_t x, uint32_t y) const;

private:
  void convertRow(const uint8_t *row, uint32_t y);
  void subsampleChroma();

  JpegPicture picture_;
  int lumaBlocks_;
  uint32_t mcuWidth_, mcuHeight_, mcusPerRow_, mcuRows_;
  std::vector<std::vector<float>> planes_; // full resolution, mcuWidth_ * mcusPerRow_ wide
};

} // namespace pxcodec
