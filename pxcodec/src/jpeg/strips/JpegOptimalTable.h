// Huffman tables made for the symbols a picture actually uses, as the JPEG standard's procedure makes
// them: codes of at most 16 bits, none of them all one bits.
#pragma once

#include "JpegSymbolCounts.h"

#include <jpeglib.h>

namespace pxcodec {

// The table that codes symbols occurring that often in the fewest bits within those rules; every
// symbol that occurs gets a code. At least one symbol must occur.
JHUFF_TBL MakeOptimalHuffmanTable(const JpegSymbolCounts::Table &counts);

} // namespace pxcodec
