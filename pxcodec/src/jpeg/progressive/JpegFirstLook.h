// The code lengths the trellis counts bits with, from a first look at the picture: some of its MCU
// rows spread over it, quantised by rounding, their AC symbols counted as a sequential scan codes
// them, and optimal Huffman tables made for those counts, one for luminance and one for chroma.
#pragma once

#include "JpegBitmapRows.h"
#include "JpegStripLayout.h"
#include "JpegTrellis.h"

#include <array>

namespace pxcodec {

using JpegTrellisLengths = std::array<JpegCodeLengths, 2>; // luminance, chroma

// Leaves the rows anywhere; threads only changes the speed.
JpegTrellisLengths LookAtCodeLengths(JpegBitmapRows &rows, const JpegStripLayout &layout, const JpegQuantSteps &steps,
                                     unsigned threads);

} // namespace pxcodec
