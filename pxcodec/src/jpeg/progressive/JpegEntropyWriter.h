// Writes a strip's part of a scan: each symbol's Huffman code and the value bits, most significant
// bit first, with a zero byte stuffed after each 0xFF, and the last byte padded with one bits, as a
// restart interval ends. A sink of the scan coding.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

// The code and its length of each symbol of a Huffman table.
struct JpegHuffmanCodes {
  std::array<uint16_t, 256> code{};
  std::array<uint8_t, 256> length{};
};

// The codes the standard's procedure assigns a table's symbols, shortest first.
JpegHuffmanCodes HuffmanCodesOf(const JHUFF_TBL &table);

class JpegEntropyWriter {
public:
  // codes: the scan's tables by number; the pointers must outlive the writer.
  explicit JpegEntropyWriter(std::array<const JpegHuffmanCodes *, 2> codes) : codes_(codes) {}

  void symbol(int table, int symbol) {
    const JpegHuffmanCodes &codes = *codes_[size_t(table)];
    put(codes.code[size_t(symbol)], codes.length[size_t(symbol)]);
  }

  // A code of at most 16 bits and value bits of at most 15 go in one.
  void symbol(int table, int symbol, uint32_t bits, int count) {
    const JpegHuffmanCodes &codes = *codes_[size_t(table)];
    put(uint32_t{codes.code[size_t(symbol)]} << count | bits, codes.length[size_t(symbol)] + count);
  }

  // The bytes written, the last padded.
  std::vector<uint8_t> finish();

private:
  void put(uint32_t bits, int count) {
    held_ = held_ << count | bits;
    heldBits_ += count;
    if (heldBits_ >= 32)
      putFourBytes();
  }
  void putFourBytes();
  void putByte();

  std::array<const JpegHuffmanCodes *, 2> codes_;
  uint64_t held_ = 0;
  int heldBits_ = 0;
  std::vector<uint8_t> bytes_;
};

} // namespace pxcodec
