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

// Four bytes at once where none is 0xFF, which needs a zero byte after it.
void JpegEntropyWriter::putFourBytes() {
  auto four = static_cast<uint32_t>(held_ >> (heldBits_ - 32));
  uint32_t inverse = ~four;
  bool anyOnes = ((inverse - 0x01010101u) & ~inverse & 0x80808080u) != 0;
  if (anyOnes) {
    while (heldBits_ >= 8)
      putByte();
    return;
  }
  heldBits_ -= 32;
  bytes_.insert(bytes_.end(), {static_cast<uint8_t>(four >> 24), static_cast<uint8_t>(four >> 16),
                               static_cast<uint8_t>(four >> 8), static_cast<uint8_t>(four)});
}

void JpegEntropyWriter::putByte() {
  heldBits_ -= 8;
  auto byte = static_cast<uint8_t>(held_ >> heldBits_);
  bytes_.push_back(byte);
  if (byte == 0xFF)
    bytes_.push_back(0);
}

std::vector<uint8_t> JpegEntropyWriter::finish() {
  if (int padding = (8 - heldBits_ % 8) % 8; padding != 0) {
    held_ = held_ << padding | ((1u << padding) - 1);
    heldBits_ += padding;
  }
  while (heldBits_ >= 8)
    putByte();
  return std::move(bytes_);
}

} // namespace pxcodec
