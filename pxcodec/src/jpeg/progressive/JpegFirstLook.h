// The code lengths the trellis counts bits with, from a first look at the picture: some of its MCU
// rows spread over it, quantised by rounding, their AC symbols counted as a sequential scan codes
// them, and optimal Huffman tables made for those counts, one for luminance and one for chroma; and
// the picture's typical masking term (JpegBlockMasking.h) over the luminance blocks of those rows,
// or 0 (every block weighed alike) where chroma is kept at full resolution: the palette art and
// text that keep it lose colour fidelity where the weights shift bits to flat areas.
#pragma once

#include "JpegBitmapRows.h"
#include "JpegStripLayout.h"
#include "JpegTrellis.h"

#include <array>

namespace pxcodec {

using JpegTrellisLengths = std::array<JpegCodeLengths, 2>; // luminance, chroma

struct JpegFirstLook {
  JpegTrellisLengths lengths;
  float typicalMasking;
};

// Leaves the rows anywhere; threads only changes the speed.
JpegFirstLook LookAtPicture(JpegBitmapRows &rows, const JpegStripLayout &layout, const JpegQuantSteps &steps,
                                     unsigned threads);

} // namespace pxcodec
