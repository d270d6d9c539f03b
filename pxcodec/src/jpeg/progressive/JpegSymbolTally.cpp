#include "JpegSymbolTally.h"

#include "JpegTrellis.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr uint64_t kTableMarkerBytes = 2 + 2 + 1 + 16; // marker, length, class and slot, counts

} // namespace

bool Occurs(const JpegTableTotals &tally) {
  return std::any_of(tally.symbols.begin(), tally.symbols.end(), [](uint64_t count) { return count != 0; });
}

JpegScanCost CostOfTable(const JpegTableTotals &tally) {
  JpegScanCost cost{MakeOptimalHuffmanTable(tally.symbols), kTableMarkerBytes};
  JpegCodeLengths lengths = CodeLengthsOf(cost.table);
  uint64_t bits = tally.valueBits;
  for (size_t symbol = 0; symbol < tally.symbols.size(); ++symbol) {
    bits += tally.symbols[symbol] * lengths[symbol];
    cost.bytes += tally.symbols[symbol] != 0; // the symbol's place in the table
  }
  cost.bytes += bits / 8;
  return cost;
}

} // namespace pxcodec
