#include "JpegSymbolTally.h"

#include "JpegOptimalTable.h"
#include "JpegTrellis.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr uint64_t kTableMarkerBytes = 2 + 2 + 1 + 16; // marker, length, class and slot, counts

} // namespace

void JpegSymbolTally::add(const JpegSymbolTally &other) {
  for (size_t table = 0; table < symbols.size(); ++table)
    for (size_t symbol = 0; symbol < symbols[table].size(); ++symbol)
      symbols[table][symbol] += other.symbols[table][symbol];
  valueBits += other.valueBits;
}

bool JpegSymbolTally::uses(int table) const {
  const JpegSymbolCounts &counts = symbols[size_t(table)];
  return std::any_of(counts.begin(), counts.end(), [](uint64_t count) { return count != 0; });
}

JpegScanCost CostOfTable(const JpegSymbolTally &tally, int table) {
  const JpegSymbolCounts &counts = tally.symbols[size_t(table)];
  JpegScanCost cost{MakeOptimalHuffmanTable(counts), kTableMarkerBytes};
  JpegCodeLengths lengths = CodeLengthsOf(cost.table);
  uint64_t bits = 0;
  for (size_t symbol = 0; symbol < counts.size(); ++symbol) {
    bits += counts[symbol] * lengths[symbol];
    cost.bytes += counts[symbol] != 0; // the symbol's place in the table
  }
  cost.bytes += bits / 8;
  return cost;
}

uint64_t ScanBytes(const JpegSymbolTally &tally) {
  uint64_t bytes = tally.valueBits / 8;
  for (int table = 0; table < 2; ++table)
    if (tally.uses(table))
      bytes += CostOfTable(tally, table).bytes;
  return bytes;
}

} // namespace pxcodec
