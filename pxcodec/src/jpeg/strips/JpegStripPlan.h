// How a picture is cut into horizontal strips that are compressed on their own and joined into one
// baseline JPEG, one restart interval a strip. A strip is a whole number of MCU rows, so no strip but
// the last is padded, and its height follows from the picture's size alone, so the joined file is the
// same however many threads compress the strips.
#pragma once

#include "JpegSettings.h"

#include <cstdint>

namespace pxcodec {

struct JpegStripPlan {
  uint32_t mcuWidth = 0;  // pixels: 16 for colour at 4:2:0, 8 for grey or full chroma
  uint32_t mcuHeight = 0;
  uint32_t blocksPerMcu = 0;
  uint32_t mcusPerRow = 0;
  uint32_t mcuRows = 0;
  uint32_t stripRows = 0; // pixel rows of every strip but the last, which may have fewer
  uint32_t strips = 0;
  uint32_t pictureRows = 0;

  uint32_t restartInterval() const { return stripRows / mcuHeight * mcusPerRow; }
  uint32_t rowsOf(uint32_t strip) const;
  // The bytes of DCT coefficients libjpeg holds for the whole picture when it optimises its Huffman
  // tables or writes progressive scans.
  uint64_t coefficientBytes() const;
};

// Strips of about stripPixels pixels each, within the limit of a restart interval. The picture must
// have passed CheckJpegSize.
JpegStripPlan PlanJpegStrips(const JpegPicture &picture, uint64_t stripPixels);

} // namespace pxcodec
