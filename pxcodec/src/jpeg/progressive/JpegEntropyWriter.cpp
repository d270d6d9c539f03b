#include "JpegEntropyWriter.h"

namespace pxcodec {

JpegHuffmanCodes HuffmanCodesOf(const JHUFF_TBL &table) {
  JpegHuffmanCodes codes;
  unsigned code = 0;
  int index = 0;
  for (int length = 1; length <= 16; ++length, code <<= 1)
    for (int i = 0; i < table.bits[length]; ++i, ++code) {
      UINT8 symbol = table.huffval[index++];
      codes.code[symbol] = static_cast<uint16_t>(code);
      codes.length[symbol] = static_cast<uint8_t>(length);
    }
  return codes;
}

std::vector<uint8_t> JpegEntropyWriter::finish() {
  if (int padding = (8 - heldBits_ % 8) % 8; padding != 0)
    bits((1u << padding) - 1, padding);
  return std::move(bytes_);
}

} // namespace pxcodec
