// Turns a strip's rows into its quantised blocks: colour planes, each block's DCT, and the trellis
// (or rounding) of each component's quantiser. One a thread: it keeps its planes between strips.
#pragma once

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

class JpegStripQuantiser {
public:
  // rows: count picture rows, one after another, that start on an MCU row.
  JpegStripComponents quantise(const JpegPicture &picture, const JpegStripLayout &layout, const uint8_t *rows,
                               uint32_t count, const JpegComponentQuantisers &quantisers);

private:
  std::optional<JpegMcuRowPlanes> planes_;
};

} // namespace pxcodec
