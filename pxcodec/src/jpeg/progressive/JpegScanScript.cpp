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

// A value's symbol when the run before it starts after the value before it in the block (or at
// position 1), and the sixteen-zero symbols before that.
struct CodedValue {
  uint8_t symbol;
  uint8_t sixteens;
};

// One block's values with what every band needs of them, found in one walk.
struct BlockValues {
  const JpegAcValue *values;
  std::array<CodedValue, DCTSIZE2> coded;
  std::array<uint16_t, DCTSIZE2> bitsBefore; // value bits of the values before each
  std::array<size_t, kSplitCount> cuts;      // the first value at or after each split

  BlockValues(const JpegAcValue *begin, const JpegAcValue *end) : values(begin) {
    size_t count = size_t(end - begin), split = 0;
    int next = 1;
    bitsBefore[0] = 0;
    for (size_t i = 0; i < count; ++i) {
      int position = begin[i].position;
      while (split < kSplitCount && kJpegBandSplits[split] <= position)
        cuts[split++] = i;
      int run = position - next, size = JpegSizeOf(begin[i].value);
      coded[i] = {static_cast<uint8_t>((run & 15) << 4 | size), static_cast<uint8_t>(run >> 4)};
      bitsBefore[i + 1] = static_cast<uint16_t>(bitsBefore[i] + size);
      next = position + 1;
    }
    for (; split < kSplitCount; ++split)
      cuts[split] = count;
  }
};

// The symbols of one band of a block but those of its values, which go into the regions' tallies:
// the runs of empty bands, and where the band starts after position 1, its first value's symbol as
// the band codes it in place of the one counted in its region. The counts are modulo 2^32, so that
// taking away before the regions are added in is sound.
void TallyBlockBand(const BlockValues &block, size_t band, uint32_t &emptyBands, JpegTableTally<uint32_t> &tally) {
  JpegBand bounds = kJpegCandidateBands[band];
  size_t from = block.cuts[kBandCuts[band].from], to = block.cuts[kBandCuts[band].to];
  if (from != to) {
    detail::CodeEmptyBands(emptyBands, tally);
    if (bounds.first > 1) {
      const CodedValue &counted = block.coded[from];
      --tally.symbols[counted.symbol];
      tally.symbols[detail::kSixteenZeros] -= counted.sixteens;
      int run = block.values[from].position - bounds.first;
      tally.symbols[detail::kSixteenZeros] += uint32_t(run >> 4);
      ++tally.symbols[size_t((run & 15) << 4 | (counted.symbol & 15))];
    }
  }
  if ((from == to || block.values[to - 1].position < bounds.last) && ++emptyBands == detail::kMostEmptyBands)
    detail::CodeEmptyBands(emptyBands, tally);
}

// The values of a block between two splits, with their symbols as BlockValues codes them.
void TallyRegion(const BlockValues &block, size_t region, JpegTableTally<uint32_t> &tally) {
  size_t from = block.cuts[region], to = block.cuts[region + 1];
  for (size_t i = from; i < to; ++i) {
    if (block.coded[i].sixteens != 0)
      tally.symbols[detail::kSixteenZeros] += block.coded[i].sixteens;
    ++tally.symbols[block.coded[i].symbol];
  }
  tally.valueBits += uint64_t(block.bitsBefore[to] - block.bitsBefore[from]);
}

// Every candidate band of one component. Each value is counted once, in the region between two
// splits it lies in, and a band's tally is then the sum of its regions'.
void TallyComponent(const JpegComponentBlocks &blocks, uint32_t across, uint32_t rows,
                    std::array<JpegTableTally<uint32_t>, kJpegBandCount> &tallies) {
  std::array<uint32_t, kJpegBandCount> emptyBands{};
  std::array<JpegTableTally<uint32_t>, kSplitCount - 1> regions{};
  ForEachScannedBlock(blocks, across, rows, [&](size_t block) {
    BlockValues values(blocks.acBegin(block), blocks.acEnd(block));
    for (size_t region = 0; region < regions.size(); ++region)
      TallyRegion(values, region, regions[region]);
    for (size_t band = 0; band < kJpegBandCount; ++band)
      TallyBlockBand(values, band, emptyBands[band], tallies[band]);
  });
  for (size_t band = 0; band < kJpegBandCount; ++band) {
    detail::CodeEmptyBands(emptyBands[band], tallies[band]);
    for (size_t region = kBandCuts[band].from; region < kBandCuts[band].to; ++region)
      tallies[band].add(regions[region]);
  }
}

} // namespace

void TallyStrip(const JpegStripLayout &layout, uint32_t strip, const std::array<JpegComponentBlocks, 3> &blocks,
                JpegStripTally &tally) {
  CodeDcScan(layout, blocks, tally.dc);
  for (int c = 0; c < layout.components(); ++c)
    TallyComponent(blocks[size_t(c)], layout.scanBlocksAcross(c), layout.scanBlockRowsOf(c, strip), tally.ac[size_t(c)]);
}

// bytesPerScan: what a scan costs besides its data and table, its header and restart markers.
std::vector<JpegAcScan> ChooseAcScans(const JpegPictureTally &tally, int components, uint64_t bytesPerScan) {
  std::vector<JpegAcScan> scans;
  for (int c = 0; c < components; ++c) {
    const Split *best = nullptr;
    uint64_t bestBytes = 0;
    for (const Split &split : kSplits) {
      uint64_t bytes = 0;
      for (size_t band : split.bands)
        bytes += CostOfTable(tally.ac[size_t(c)][band]).bytes + bytesPerScan;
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
