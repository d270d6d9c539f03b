#include "JpegScanScript.h"

namespace pxcodec {
namespace {

// Ways to cover positions 1-63, as indexes into the candidate bands.
struct Split {
  std::vector<size_t> bands;
};
const Split kSplits[] = {{{0}}, {{1, 2}}, {{3, 4}}, {{5, 6}}};

} // namespace

void JpegStripTally::add(const JpegStripTally &other) {
  dc.add(other.dc);
  for (size_t c = 0; c < ac.size(); ++c)
    for (size_t band = 0; band < kJpegBandCount; ++band)
      ac[c][band].add(other.ac[c][band]);
}

// bytesPerScan: what a scan costs besides its data and table, its header and restart markers.
std::vector<JpegAcScan> ChooseAcScans(const JpegStripTally &tally, int components, uint64_t bytesPerScan) {
  std::vector<JpegAcScan> scans;
  for (int c = 0; c < components; ++c) {
    const Split *best = nullptr;
    uint64_t bestBytes = 0;
    for (const Split &split : kSplits) {
      uint64_t bytes = 0;
      for (size_t band : split.bands)
        bytes += ScanBytes(tally.ac[size_t(c)][band]) + bytesPerScan;
      if (best == nullptr || bytes < bestBytes) {
        best = &split;
        bestBytes = bytes;
      }
    }
    for (size_t band : best->bands)
      scans.push_back({c, band});
  }
  return scans;
}

} // namespace pxcodec
