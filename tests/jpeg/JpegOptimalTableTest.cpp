// Huffman tables made from symbol counts, against libjpeg's own making of them, which the library
// exports for its encoders, and against the rules of a JPEG table where counts go past what libjpeg's
// own procedure takes.
#include "JpegErrors.h"
#include "JpegOptimalTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

extern "C" void jpeg_gen_optimal_table(j_compress_ptr info, JHUFF_TBL *table, long frequencies[]);

namespace {

using Counts = pxcodec::JpegSymbolCounts;

JHUFF_TBL LibjpegTable(const Counts &counts) {
  pxcodec::JpegErrorManager errors;
  jpeg_compress_struct info{};
  info.err = pxcodec::PrepareJpegErrors(errors);
  std::vector<long> frequencies(counts.begin(), counts.end());
  frequencies.push_back(0); // libjpeg's place for its reserved symbol
  JHUFF_TBL table{};
  bool made = pxcodec::TryJpeg(errors, [&] {
    jpeg_create_compress(&info);
    jpeg_gen_optimal_table(&info, &table, frequencies.data());
  });
  jpeg_destroy_compress(&info);
  EXPECT_TRUE(made) << errors.message;
  return table;
}

int CodeCount(const JHUFF_TBL &table) {
  int codes = 0;
  for (int length = 1; length <= 16; ++length)
    codes += table.bits[length];
  return codes;
}

// Counts in a Fibonacci sequence make the deepest Huffman tree for their number of symbols.
Counts Fibonacci(int symbols) {
  Counts counts{};
  uint64_t previous = 1, current = 1;
  for (int symbol = 0; symbol < symbols; ++symbol) {
    counts[symbol] = current;
    uint64_t next = previous + current;
    previous = current;
    current = next;
  }
  return counts;
}

TEST(JpegOptimalTable, MatchesLibjpegsTables) {
  Counts one{}, two{}, even{}, photo{};
  one[0x11] = 40;
  two[0] = 3;
  two[7] = 1000;
  even.fill(5);
  uint32_t state = 99;
  for (int symbol = 0; symbol < 162; ++symbol) {
    state = state * 1664525 + 1013904223;
    photo[(symbol * 37) % 256] = (state >> 8) % (symbol < 20 ? 100000 : 300);
  }
  struct Case {
    const char *what;
    Counts counts;
  };
  const Case cases[] = {
      {"one symbol", one}, {"two symbols", two}, {"all symbols equally often", even},
      {"a photograph's spread", photo}, {"a tree deeper than 16 levels", Fibonacci(28)},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.what);
    JHUFF_TBL ours = pxcodec::MakeOptimalHuffmanTable(test.counts);
    JHUFF_TBL libjpegs = LibjpegTable(test.counts);
    EXPECT_TRUE(std::equal(ours.bits, ours.bits + 17, libjpegs.bits));
    EXPECT_TRUE(std::equal(ours.huffval, ours.huffval + CodeCount(ours), libjpegs.huffval));
  }
}

// Counts that would need codes of more than 32 bits, which libjpeg's procedure refuses.
TEST(JpegOptimalTable, CodesEverySymbolOfAnyTreeDepthWithinTheRules) {
  Counts counts = Fibonacci(80);
  JHUFF_TBL table = pxcodec::MakeOptimalHuffmanTable(counts);
  ASSERT_EQ(CodeCount(table), 80);
  EXPECT_EQ(std::set<int>(table.huffval, table.huffval + 80).size(), 80u) << "a symbol has two codes";
  EXPECT_EQ(*std::max_element(table.huffval, table.huffval + 80), 79);
  // The code space the codes take, in units of 2^-16: below all of it, so no code is all one bits.
  uint64_t used = 0;
  for (int length = 1; length <= 16; ++length)
    used += uint64_t{table.bits[length]} << (16 - length);
  EXPECT_LT(used, uint64_t{1} << 16);
}

} // namespace
