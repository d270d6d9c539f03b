// Turns a strip's rows into its quantised blocks: colour planes, each block's DCT, and the trellis
// (or rounding) of each component's quantiser. One a thread: it keeps its planes between strips.
#pragma once

#include "JpegBlockMasking.h"
#include "JpegMcuRowPlanes.h"
#include "JpegStripBlocks.h"
#include "JpegStripLayout.h"
#include "JpegTrellis.h"

#include <array>
#include <cstdint>
#include <optional>

namespace pxcodec {

using JpegComponentQuantisers = std::array<JpegQuantiser, 3>;
using JpegStripComponents = std::array<JpegComponentBlocks, 3>;

// How a strip's blocks are weighed by the detail that hides their error (JpegBlockMasking.h): a
// typical term of 0 weighs them alike. Chroma blocks take the mean term of their MCU's luminance.
// seen, if given, gathers the terms of the luminance blocks.
struct JpegStripMasking {
  float typical = 0;
  JpegMaskingMean *seen = nullptr;
};

class JpegStripQuantiser {
public:
  // rows: count picture rows, one after another, that start on an MCU row.
  JpegStripComponents quantise(const JpegPicture &picture, const JpegStripLayout &layout, const uint8_t *rows,
                               uint32_t count, const JpegComponentQuantisers &quantisers,
                               JpegStripMasking masking = {});

private:
  std::optional<JpegMcuRowPlanes> planes_;
};

} // namespace pxcodec
