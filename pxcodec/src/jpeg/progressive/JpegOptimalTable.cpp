#include "JpegOptimalTable.h"

#include "CodecError.h"

#include <limits>

namespace pxcodec {
namespace {

constexpr int kSymbols = 256;
constexpr int kReserved = kSymbols;    // a symbol of its own, so that no real code is all ones
constexpr int kLongestTreeCode = kSymbols; // a tree of 257 leaves is at most 256 deep
constexpr int kMaxCodeLength = 16;
constexpr int kNone = -1;

using Frequencies = std::array<uint64_t, kSymbols + 1>;
using CodeLengths = std::array<int, kSymbols + 1>;
using LengthCounts = std::array<int, kLongestTreeCode + 1>;

// The symbol of least non-zero frequency other than skip; the highest such symbol on a tie.
int LeastFrequent(const Frequencies &frequencies, int skip) {
  int least = kNone;
  uint64_t lowest = std::numeric_limits<uint64_t>::max();
  for (int symbol = 0; symbol <= kSymbols; ++symbol)
    if (symbol != skip && frequencies[symbol] != 0 && frequencies[symbol] <= lowest) {
      lowest = frequencies[symbol];
      least = symbol;
    }
  return least;
}

// Huffman's procedure: the two least frequent subtrees join until one is left; each symbol's code
// grows by a bit whenever its subtree joins another. Subtrees are chains of symbols linked by next.
CodeLengths TreeCodeLengths(Frequencies frequencies) {
  CodeLengths lengths{};
  std::array<int, kSymbols + 1> next;
  next.fill(kNone);
  for (;;) {
    int first = LeastFrequent(frequencies, kNone);
    int second = LeastFrequent(frequencies, first);
    if (second == kNone)
      return lengths;
    frequencies[first] += frequencies[second];
    frequencies[second] = 0;
    int last = first;
    for (int symbol = first; symbol != kNone; symbol = next[symbol]) {
      ++lengths[symbol];
      last = symbol;
    }
    next[last] = second;
    for (int symbol = second; symbol != kNone; symbol = next[symbol])
      ++lengths[symbol];
  }
}

// Moves codes longer than the limit up the tree: two codes of the longest length leave it, one takes
// their prefix's place, and a shorter code splits to give the other a place.
void LimitCodeLengths(LengthCounts &counts) {
  for (int length = kLongestTreeCode; length > kMaxCodeLength; --length)
    while (counts[length] > 0) {
      int shorter = length - 2;
      while (counts[shorter] == 0)
        --shorter;
      counts[length] -= 2;
      ++counts[length - 1];
      counts[shorter + 1] += 2;
      --counts[shorter];
    }
}

} // namespace

JHUFF_TBL MakeOptimalHuffmanTable(const JpegSymbolCounts &counts) {
  Frequencies frequencies{};
  std::copy(counts.begin(), counts.end(), frequencies.begin());
  frequencies[kReserved] = 1;
  CodeLengths lengths = TreeCodeLengths(frequencies);
  LengthCounts lengthCounts{};
  for (int length : lengths)
    if (length > 0)
      ++lengthCounts[length];
  LimitCodeLengths(lengthCounts);
  // The reserved symbol's code is one of the longest; giving it up leaves no code all ones.
  int longest = kMaxCodeLength;
  while (longest > 0 && lengthCounts[longest] == 0)
    --longest;
  if (longest == 0)
    Fail(PXCODEC_ERROR_INTERNAL, "a Huffman table was asked for no symbols");
  --lengthCounts[longest];

  JHUFF_TBL table{};
  for (int length = 1; length <= kMaxCodeLength; ++length)
    table.bits[length] = static_cast<UINT8>(lengthCounts[length]);
  // Symbols by their length in the tree, then by value: the order the standard codes them in.
  int index = 0;
  for (int length = 1; length <= kLongestTreeCode; ++length)
    for (int symbol = 0; symbol < kSymbols; ++symbol)
      if (lengths[symbol] == length)
        table.huffval[index++] = static_cast<UINT8>(symbol);
  table.sent_table = FALSE;
  return table;
}

} // namespace pxcodec
