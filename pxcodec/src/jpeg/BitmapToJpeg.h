// Bitmap to JPEG, with chroma subsampled only where it carries no detail. A picture whose DCT
// coefficients fit a small budget is written progressive with optimised Huffman tables from
// coefficients of the encoder's own, quantised by the trellis with tables of its own, the smallest
// file, for which libjpeg holds all its coefficients. A larger picture is written baseline with
// optimised Huffman tables, compressed by libjpeg in strips on several threads in bounded memory:
// several times quicker, and larger.
#pragma once

#include "CodecSettings.h"
#include "JpegSettings.h"

#include <cstdint>

namespace pxcodec {

inline constexpr uint64_t kJpegCoefficientBudget = 16 << 20; // bytes: 5.6 megapixels of colour
inline constexpr uint64_t kJpegStripPixels = 1 << 17;

struct JpegEncoderSettings {
  uint64_t coefficientBudget = kJpegCoefficientBudget;
  uint64_t stripPixels = kJpegStripPixels; // about as many pixels in each strip
  unsigned threads = 1;                    // only changes the speed, never the file
  int quality = kDefaultJpegQuality;       // libjpeg's scale: the fidelity of its tables at that quality
};

void EncodeBitmapAsJpeg(const char *input, const char *output, const CodecSettings &settings,
                        const JpegEncoderSettings &encoder);

// EncodeBitmapAsJpeg with the default encoder settings on the threads the caller's settings allow,
// capped so that memory stays small; throws CodecError on failure.
void ConvertBitmapToJpeg(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
