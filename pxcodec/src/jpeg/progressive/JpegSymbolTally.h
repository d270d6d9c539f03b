// How often a scan's symbols occur and how many value bits follow them: enough for its optimal
// Huffman tables and for its size once coded with them. Sinks of the scan coding: a strip's counts
// fit 32 bits (and the cache), the picture's totals take 64.
#pragma once

#include "JpegOptimalTable.h"

#include <array>
#include <cstdint>
#include <jpeglib.h>

namespace pxcodec {

// The symbols of one Huffman table.
template <typename Count> struct JpegTableTally {
  std::array<Count, 256> symbols{};
  uint64_t valueBits = 0;

  void symbol(int, int symbol) { ++symbols[size_t(symbol)]; }
  void symbol(int, int symbol, uint32_t, int count) {
    ++symbols[size_t(symbol)];
    valueBits += uint64_t(count);
  }
  template <typename Other> void add(const JpegTableTally<Other> &other) {
    for (size_t symbol = 0; symbol < symbols.size(); ++symbol)
      symbols[symbol] += other.symbols[symbol];
    valueBits += other.valueBits;
  }
};

// The DC scan's symbols: table 0 the luminance's, table 1 the chroma's.
template <typename Count> struct JpegDcTally {
  JpegTableTally<Count> luminance, chroma;

  void symbol(int table, int symbol, uint32_t bits, int count) {
    (table == 0 ? luminance : chroma).symbol(0, symbol, bits, count);
  }
  template <typename Other> void add(const JpegDcTally<Other> &other) {
    luminance.add(other.luminance);
    chroma.add(other.chroma);
  }
};

using JpegTableTotals = JpegTableTally<uint64_t>;

bool Occurs(const JpegTableTotals &tally);

// The Huffman table that codes the symbols in fewest bits, and the bytes they and their value bits
// take with it, the table's marker included. At least one symbol must occur.
struct JpegScanCost {
  JHUFF_TBL table;
  uint64_t bytes;
};
JpegScanCost CostOfTable(const JpegTableTotals &tally);

} // namespace pxcodec
