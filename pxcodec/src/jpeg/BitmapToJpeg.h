// Bitmap to JPEG, with chroma subsampled only where it carries no detail: progressive, with
// coefficients of the encoder's own, quantised by the trellis with tables of its own and written
// with Huffman tables made for them, in strips on several threads and in memory that does not grow
// with the picture.
#pragma once

#include "CodecSettings.h"
#include "JpegSettings.h"

#include <cstdint>

namespace pxcodec {

inline constexpr uint64_t kJpegStripPixels = 1 << 17;
inline constexpr uint64_t kJpegMemoryBudget = 8 << 20; // bytes of stored blocks; the rest goes to a work file

struct JpegEncoderSettings {
  uint64_t stripPixels = kJpegStripPixels; // about as many pixels in each strip
  uint64_t memoryBudget = kJpegMemoryBudget;
  unsigned threads = 1;              // only changes the speed, never the file
  int quality = kDefaultJpegQuality; // libjpeg's scale: the fidelity of its tables at that quality
};

void EncodeBitmapAsJpeg(const char *input, const char *output, const CodecSettings &settings,
                        const JpegEncoderSettings &encoder);

// EncodeBitmapAsJpeg with the default encoder settings on the threads the caller's settings allow,
// capped so that memory stays small; throws CodecError on failure.
void ConvertBitmapToJpeg(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
