// Rate-distortion quantisation of a block's AC coefficients ("trellis quantisation"): rather than
// rounding each coefficient on its own, it chooses the quantised values, the runs of zeros and where
// the block ends so that distortion + lambda x bits is least, with the bits counted by the Huffman
// code lengths the block's symbols will have.
#pragma once

#include "JpegBlockDct.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdint>

#include <jpeglib.h>

namespace pxcodec {

// The length in bits of each AC symbol's Huffman code (run of zeros << 4 | size of the value).
using JpegCodeLengths = std::array<uint8_t, 256>;

// The code lengths a Huffman table gives.
JpegCodeLengths CodeLengthsOf(const JHUFF_TBL &table);

// lambda x the bits of each value size (0-15) after each run of zeros (0-62), its Huffman symbols and
// its own bits, and of the end of block: what the trellis weighs against the error.
struct JpegBitCosts {
  float afterRun[16][DCTSIZE2];
  float endOfBlock = 0;
};

// lambda: the squared error, in quantisation steps, that one bit is worth.
JpegBitCosts MakeBitCosts(const JpegCodeLengths &lengths, float lambda);

struct JpegQuantiser {
  const uint16_t *steps = nullptr;      // the quantisation table, natural order
  const JpegBitCosts *costs = nullptr; // null rounds every coefficient
};

// Quantises the DCT coefficients of a block (natural order) into values for libjpeg: the DC
// rounded, the AC chosen as above. Returns where the AC values not zero are: bit k for zigzag
// position k (bit 0, the DC, is never set), so that a caller need not look through the block.
// bitWeight multiplies lambda for this block alone (1 weighs bits as the costs say).
uint64_t QuantiseBlock(const JpegBlock &coefficients, const JpegQuantiser &quantiser, JCOEF *quantised,
                       float bitWeight = 1);

} // namespace pxcodec
