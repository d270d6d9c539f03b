// How often a scan's symbols occur and how many value bits follow them: enough for its optimal
// Huffman tables and for its size once coded with them. A sink of the scan coding.
#pragma once

#include "JpegOptimalTable.h"

#include <array>
#include <cstdint>
#include <jpeglib.h>

namespace pxcodec {

struct JpegSymbolTally {
  std::array<JpegSymbolCounts, 2> symbols{}; // by table: luminance's, chroma's (the DC scan)
  uint64_t valueBits = 0;

  void symbol(int table, int symbol) { ++symbols[size_t(table)][size_t(symbol)]; }
  void bits(uint32_t, int count) { valueBits += uint64_t(count); }
  void add(const JpegSymbolTally &other);
  bool uses(int table) const;
};

// The Huffman table that codes a table's symbols fewest bits, and the bytes the tally's scan takes
// with it: the data, padding aside, and the table's marker.
struct JpegScanCost {
  JHUFF_TBL table;
  uint64_t bytes;
};
JpegScanCost CostOfTable(const JpegSymbolTally &tally, int table);

// The bytes of the scan with optimal tables: its data and its tables' markers.
uint64_t ScanBytes(const JpegSymbolTally &tally);

} // namespace pxcodec
