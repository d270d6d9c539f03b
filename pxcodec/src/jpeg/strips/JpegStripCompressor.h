// One thread's libjpeg compressor for the strips of a picture: each strip is compressed as a baseline
// JPEG of its own, in memory, with the library's settings at a quality and either libjpeg's standard
// Huffman tables or tables given.
#pragma once

#include "JpegErrors.h"
#include "JpegMemoryDestination.h"
#include "JpegSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

// Huffman tables by number; a table left empty stays libjpeg's standard one.
struct JpegHuffmanTables {
  std::array<std::optional<JHUFF_TBL>, NUM_HUFF_TBLS> dc;
  std::array<std::optional<JHUFF_TBL>, NUM_HUFF_TBLS> ac;
};

class JpegStripCompressor {
public:
  // libjpeg's object is made on first use, so that a failure comes out of compress().
  JpegStripCompressor() = default;
  ~JpegStripCompressor();
  JpegStripCompressor(const JpegStripCompressor &) = delete;
  JpegStripCompressor &operator=(const JpegStripCompressor &) = delete;

  // Compresses strip.height rows of strip.rowBytes() bytes each, one after another in rows, as a file
  // whose scan is a single restart interval, and returns the file.
  std::vector<uint8_t> compress(const JpegPicture &strip, const uint8_t *rows, uint32_t restartInterval,
                                int quality, const JpegHuffmanTables *tables);

  // The compressor that wrote the last file, for reading what the file was written with.
  const jpeg_compress_struct &info() const { return info_; }

private:
  void create();

  JpegErrorManager errors_;
  JpegMemoryDestination destination_;
  jpeg_compress_struct info_{};
  std::vector<JSAMPROW> rows_;
};

} // namespace pxcodec
