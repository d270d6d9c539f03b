// Huffman tables made for the symbols a picture actually uses, as the JPEG standard's procedure makes
// them: codes of at most 16 bits, none of them all one bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace pxcodec {

// How often each symbol of a table occurs.
using JpegSymbolCounts = std::array<uint64_t, 256>;

// The table that codes symbols occurring that often in the fewest bits within those rules; every
// symbol that occurs gets a code. At least one symbol must occur.
JHUFF_TBL MakeOptimalHuffmanTable(const JpegSymbolCounts &counts);

} // namespace pxcodec
