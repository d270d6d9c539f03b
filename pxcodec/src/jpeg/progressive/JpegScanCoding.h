// How a strip's part of a progressive scan is coded: the symbols, each with the value bits that
// follow it (sink.symbol(table, symbol) and sink.symbol(table, symbol, bits, count)), handed to a sink
// that either counts them (for the Huffman tables and the choice of scans) or writes them. Only first
// scans are made (no successive approximation): the DC scan codes each block's DC as a difference
// from the component's previous block, an AC scan codes a band of one component's coefficients, with
// runs of blocks whose band is empty joined into one end-of-band symbol. The strip is a restart
// interval, so predictions start at 0 and a run of empty bands ends with the strip.
#pragma once

#include "JpegStripBlocks.h"
#include "JpegStripLayout.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace pxcodec {

// A band of an AC scan, zigzag positions first to last.
struct JpegBand {
  int first = 1;
  int last = DCTSIZE2 - 1;
};

// The bits of a value of that size class: the value itself if positive, else its ones' complement.
inline uint32_t JpegValueBits(int value, int size) {
  return static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
}

inline int JpegSizeOf(int value) { return std::bit_width(static_cast<unsigned>(std::abs(value))); }

// The DC of every block of the strip's MCUs, the components' blocks of an MCU in turn. Table 0 codes
// the luminance's differences, table 1 the chroma's.
template <typename Sink>
void CodeDcScan(const JpegStripLayout &layout, const std::array<JpegComponentBlocks, 3> &strip, Sink &sink) {
  std::array<int, 3> previous{};
  uint32_t mcuRows = static_cast<uint32_t>(strip[0].count() / strip[0].across() / layout.sampling(0));
  for (uint32_t mcuRow = 0; mcuRow < mcuRows; ++mcuRow)
    for (uint32_t mcu = 0; mcu < layout.mcusPerRow(); ++mcu)
      for (int c = 0; c < layout.components(); ++c) {
        uint32_t sampling = layout.sampling(c);
        const JpegComponentBlocks &blocks = strip[size_t(c)];
        for (uint32_t y = mcuRow * sampling; y < (mcuRow + 1) * sampling; ++y)
          for (uint32_t x = mcu * sampling; x < (mcu + 1) * sampling; ++x) {
            int dc = blocks.dc(size_t{y} * blocks.across() + x);
            int difference = dc - previous[size_t(c)];
            previous[size_t(c)] = dc;
            int size = JpegSizeOf(difference);
            sink.symbol(c == 0 ? 0 : 1, size, JpegValueBits(difference, size), size);
          }
      }
}

namespace detail {

constexpr uint32_t kMostEmptyBands = 0x7FFF; // the longest run one end-of-band symbol codes
constexpr int kSixteenZeros = 0xF0;
constexpr int kLongestRun = 15;

// A run of blocks whose band is empty: symbol 16 x (bits of the run, less one), then those bits but
// the leading one.
template <typename Sink> void CodeEmptyBands(uint32_t &run, Sink &sink) {
  if (run == 0)
    return;
  int bits = std::bit_width(run) - 1;
  sink.symbol(0, bits << 4, run & ((1u << bits) - 1), bits);
  run = 0;
}

} // namespace detail

// One block's part of a band: the values not zero that the band holds, begin to end. A block whose
// band is empty lengthens the run of such blocks.
template <typename Sink>
void CodeBlockBand(const JpegAcValue *begin, const JpegAcValue *end, JpegBand band, uint32_t &emptyBands, Sink &sink) {
  int next = band.first; // the position after the last value coded
  if (begin != end)
    detail::CodeEmptyBands(emptyBands, sink);
  for (const JpegAcValue *at = begin; at != end; ++at) {
    int run = at->position - next;
    for (; run > detail::kLongestRun; run -= detail::kLongestRun + 1)
      sink.symbol(0, detail::kSixteenZeros);
    int size = JpegSizeOf(at->value);
    sink.symbol(0, run << 4 | size, JpegValueBits(at->value, size), size);
    next = at->position + 1;
  }
  if (next <= band.last && ++emptyBands == detail::kMostEmptyBands)
    detail::CodeEmptyBands(emptyBands, sink);
}

// The blocks a component's own scans code: across of each of rows rows of the strip.
template <typename Code> void ForEachScannedBlock(const JpegComponentBlocks &blocks, uint32_t across, uint32_t rows, Code code) {
  for (uint32_t y = 0; y < rows; ++y)
    for (uint32_t x = 0; x < across; ++x)
      code(size_t{y} * blocks.across() + x);
}

// The band of the component's blocks that its scan codes, rows rows of them, in table 0.
template <typename Sink>
void CodeAcScan(const JpegComponentBlocks &blocks, uint32_t across, uint32_t rows, JpegBand band, Sink &sink) {
  uint32_t emptyBands = 0;
  ForEachScannedBlock(blocks, across, rows, [&](size_t block) {
    const JpegAcValue *begin = blocks.acBegin(block), *end = blocks.acEnd(block);
    while (begin != end && begin->position < band.first)
      ++begin;
    const JpegAcValue *last = begin;
    while (last != end && last->position <= band.last)
      ++last;
    CodeBlockBand(begin, last, band, emptyBands, sink);
  });
  detail::CodeEmptyBands(emptyBands, sink);
}

} // namespace pxcodec
