#include "JpegScanScript.h"

namespace pxcodec {
namespace {

// Ways to cover positions 1-63, as indexes into the candidate bands.
struct Split {
  std::vector<size_t> bands;
};
const Split kSplits[] = {{{0}}, {{1, 2}}, {{3, 4}}, {{5, 6}}};

constexpr size_t kSplitCount = std::size(kJpegBandSplits);

constexpr size_t SplitIndexOf(int position) {
  size_t index = 0;
  while (kJpegBandSplits[index] != position)
    ++index;
  return index;
}

// Each band's first and last split, as indexes into kJpegBandSplits.
struct BandCuts {
  size_t from, to;
};
constexpr std::array<BandCuts, kJpegBandCount> CutsOfBands() {
  std::array<BandCuts, kJpegBandCount> cuts{};
  for (size_t band = 0; band < kJpegBandCount; ++band)
    cuts[band] = {SplitIndexOf(kJpegCandidateBands[band].first), SplitIndexOf(kJpegCandidateBands[band].last + 1)};
  return cuts;
}
constexpr std::array<BandCuts, kJpegBandCount> kBandCuts = CutsOfBands();

// Every candidate band of one component, each block's values cut at the splits in one walk.
void TallyComponent(const JpegComponentBlocks &blocks, uint32_t across, uint32_t rows,
                    std::array<JpegSymbolTally, kJpegBandCount> &tallies) {
  std::array<uint32_t, kJpegBandCount> emptyBands{};
  ForEachScannedBlock(blocks, across, rows, [&](size_t block) {
    std::array<const JpegAcValue *, kSplitCount> cuts;
    const JpegAcValue *at = blocks.acBegin(block), *end = blocks.acEnd(block);
    for (size_t split = 0; split < kSplitCount; ++split) {
      while (at != end && at->position < kJpegBandSplits[split])
        ++at;
      cuts[split] = at;
    }
    for (size_t band = 0; band < kJpegBandCount; ++band)
      CodeBlockBand(cuts[kBandCuts[band].from], cuts[kBandCuts[band].to], kJpegCandidateBands[band], emptyBands[band],
                    tallies[band]);
  });
  for (size_t band = 0; band < kJpegBandCount; ++band)
    detail::CodeEmptyBands(emptyBands[band], tallies[band]);
}

} // namespace

void JpegStripTally::add(const JpegStripTally &other) {
  dc.add(other.dc);
  for (size_t c = 0; c < ac.size(); ++c)
    for (size_t band = 0; band < kJpegBandCount; ++band)
      ac[c][band].add(other.ac[c][band]);
}

void TallyStrip(const JpegStripLayout &layout, uint32_t strip, const std::array<JpegComponentBlocks, 3> &blocks,
                JpegStripTally &tally) {
  CodeDcScan(layout, blocks, tally.dc);
  for (int c = 0; c < layout.components(); ++c)
    TallyComponent(blocks[size_t(c)], layout.scanBlocksAcross(c), layout.scanBlockRowsOf(c, strip), tally.ac[size_t(c)]);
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
