// Whether a colour picture's chroma carries detail that 4:2:0 subsampling would lose: palette art,
// dithering, text and sharp colour edges do, photographs seldom. Measured on pairs of rows spread over
// the picture: the chroma energy that averaging each 2 x 2 pixels takes away.
#pragma once

#include "JpegBitmapRows.h"

namespace pxcodec {

// The mean squared difference, per pixel, between each pixel's chroma (Cb and Cr, 0-255 scale) and
// its 2 x 2 block's mean, over the rows sampled. Leaves the rows at the top.
double MeasureChromaLostBySubsampling(JpegBitmapRows &rows);

// How a picture's chroma is written: at full resolution (4:4:4) or subsampled (4:2:0).
struct JpegChromaChoice {
  bool full = false;
};

JpegChromaChoice ChooseJpegChroma(JpegBitmapRows &rows);

} // namespace pxcodec
