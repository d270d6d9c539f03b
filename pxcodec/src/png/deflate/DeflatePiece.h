// One piece of a deflate stream, compressed on its own with libdeflate so that pieces compress in
// parallel and then join, end to end, into one stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct libdeflate_compressor;

namespace pxcodec {

struct DeflateCompressorDeleter {
  void operator()(libdeflate_compressor *compressor) const;
};
using DeflateCompressor = std::unique_ptr<libdeflate_compressor, DeflateCompressorDeleter>;

// The compressors of one thread, one for each level asked for, each made on first use.
class DeflateCompressors {
public:
  libdeflate_compressor *at(int level);

private:
  std::map<int, DeflateCompressor> byLevel_;
};

struct DeflatedPiece {
  std::vector<uint8_t> bytes; // raw deflate data
  uint32_t adler = 1;         // Adler-32 of the piece's data, for combining into the stream's
  size_t length = 0;          // bytes of data the piece holds
};

// The size data compresses to, for comparing ways of preparing it.
size_t DeflatedSize(libdeflate_compressor *compressor, const std::vector<uint8_t> &data);

// Compresses data. A piece that is not the last has its final-block bit cleared and ends with an empty
// stored block, so it stops on a byte boundary and the next piece's blocks follow it.
DeflatedPiece DeflatePiece(libdeflate_compressor *compressor, const std::vector<uint8_t> &data, bool last);

// Compresses data as literals and runs that repeat the byte before (zlib's run-length strategy), ending
// as DeflatePiece's pieces do. It is several times faster than matching strings, and on filtered
// photographs, where strings rarely repeat, it often packs smaller.
DeflatedPiece DeflateRuns(const std::vector<uint8_t> &data, bool last);

} // namespace pxcodec
