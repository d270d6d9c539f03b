// The scans a progressive JPEG is written in: the DC of every component first, then each
// component's AC in one band or split in two, the split chosen for each component by the bytes its
// scans take, computed from the symbols counted for every candidate band.
#pragma once

#include "JpegScanCoding.h"
#include "JpegSymbolTally.h"

#include <array>
#include <vector>

namespace pxcodec {

// Bands start and end at these positions: each candidate runs from one split to a later one, less one.
inline constexpr int kJpegBandSplits[] = {1, 3, 6, 9, DCTSIZE2};
inline constexpr JpegBand kJpegCandidateBands[] = {{1, 63}, {1, 2}, {3, 63}, {1, 5}, {6, 63}, {1, 8}, {9, 63}};
inline constexpr size_t kJpegBandCount = std::size(kJpegCandidateBands);

// The symbols of every scan a strip (or the picture) may be written in, for up to three components.
template <typename Count> struct JpegScanTallies {
  JpegDcTally<Count> dc;
  std::array<std::array<JpegTableTally<Count>, kJpegBandCount>, 3> ac;

  template <typename Other> void add(const JpegScanTallies<Other> &other) {
    dc.add(other.dc);
    for (size_t c = 0; c < ac.size(); ++c)
      for (size_t band = 0; band < kJpegBandCount; ++band)
        ac[c][band].add(other.ac[c][band]);
  }
};
using JpegStripTally = JpegScanTallies<uint32_t>;
using JpegPictureTally = JpegScanTallies<uint64_t>;

// Counts the symbols of every candidate scan of a strip's blocks.
void TallyStrip(const JpegStripLayout &layout, uint32_t strip, const std::array<JpegComponentBlocks, 3> &blocks,
                JpegStripTally &tally);

// One AC scan: a component and the index of its band among the candidates.
struct JpegAcScan {
  int component = 0;
  size_t band = 0;
};

// The AC scans that take fewest bytes, in order: component by component, bands low to high.
std::vector<JpegAcScan> ChooseAcScans(const JpegPictureTally &tally, int components, uint64_t bytesPerScan);

} // namespace pxcodec
