// How a progressive JPEG's picture is cut into strips of whole MCU rows, and which blocks each
// component has in a strip. Every strip is one restart interval of every scan, so that a strip's
// part of a scan is coded on its own: the DC predictions and the runs of empty bands start afresh in
// each. The strips follow from the picture's size alone, so the file is the same for any number of
// threads.
#pragma once

#include "JpegSettings.h"

#include <cstdint>

namespace pxcodec {

class JpegStripLayout {
public:
  JpegStripLayout(const JpegPicture &picture, uint64_t stripPixels);

  int components() const { return components_; }
  // Blocks of a component in each MCU, across and down: 2 for 4:2:0 luminance, else 1.
  uint32_t sampling(int component) const { return component == 0 ? lumaSampling_ : 1; }
  uint32_t mcuHeight() const { return DCTSIZE * lumaSampling_; }
  uint32_t mcusPerRow() const { return mcusPerRow_; }
  uint32_t mcuRows() const { return mcuRows_; }
  uint32_t strips() const { return strips_; }
  uint32_t firstMcuRow(uint32_t strip) const { return strip * mcuRowsPerStrip_; }
  uint32_t mcuRowsOf(uint32_t strip) const;
  // Picture rows of the strip, the last strip's cut at the picture's bottom.
  uint32_t pictureRowsOf(uint32_t strip) const;

  // Blocks a row of the component holds in a strip: every block of its MCUs.
  uint32_t blocksAcross(int component) const { return mcusPerRow_ * sampling(component); }
  // The blocks that a scan of the component alone codes: those the picture covers, without the
  // MCUs' padding.
  uint32_t scanBlocksAcross(int component) const;
  uint32_t scanBlockRowsOf(int component, uint32_t strip) const;

  // A strip's length in each scan's units: MCUs for the DC scan, blocks for a component's own scans.
  uint32_t dcRestartInterval() const { return mcusPerRow_ * mcuRowsPerStrip_; }
  uint32_t acRestartInterval(int component) const;

private:
  uint32_t width_, height_;
  int components_;
  uint32_t lumaSampling_;
  uint32_t mcusPerRow_, mcuRows_, mcuRowsPerStrip_, strips_;
};

} // namespace pxcodec
