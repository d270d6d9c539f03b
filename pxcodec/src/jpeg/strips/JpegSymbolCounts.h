// How often each Huffman symbol occurs in baseline JPEG data, found by decoding the data that libjpeg
// has just written, for making Huffman tables that fit the picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace pxcodec {

struct JpegSymbolCounts {
  using Table = std::array<uint64_t, 256>; // occurrences of each symbol
  std::array<Table, NUM_HUFF_TBLS> dc{};   // by table number
  std::array<Table, NUM_HUFF_TBLS> ac{};

  void add(const JpegSymbolCounts &other);
};

// Counts the symbols of the entropy-coded data of the single scan that info, a baseline compressor,
// has just written as one restart interval; data runs from the end of the scan header to the end
// marker. The data must decode to exactly the scan's MCUs.
JpegSymbolCounts CountJpegSymbols(const jpeg_compress_struct &info, const uint8_t *data, size_t size);

} // namespace pxcodec
