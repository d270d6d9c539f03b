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

struct JpegQuantiser {
  const uint16_t *steps = nullptr; // the quantisation table, natural order
  const JpegCodeLengths *lengths = nullptr; // may be null when lambda is 0
  // Squared error, in quantisation steps, that one bit is worth; 0 rounds every coefficient.
  float lambda = 0;
};

// Quantises the DCT coefficients of a block (natural order) into values for libjpeg: the DC
// rounded, the AC chosen as above.
void QuantiseBlock(const JpegBlock &coefficients, const JpegQuantiser &quantiser, JCOEF *quantised);

} // namespace pxcodec
