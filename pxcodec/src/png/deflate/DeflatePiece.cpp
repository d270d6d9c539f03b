#include "DeflatePiece.h"

#include "CodecError.h"

#include <libdeflate.h>
#include <zlib.h>

namespace pxcodec {
namespace {

// The empty stored block that closes a piece: after its three header bits (not final, stored) and the
// padding to a byte boundary, a length of 0 and its complement.
constexpr uint8_t kStoredBlockLengths[] = {0x00, 0x00, 0xFF, 0xFF};
constexpr unsigned kBlockHeaderBits = 3;

class InflateWalker {
public:
  InflateWalker() {
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
      Fail(PXCODEC_ERROR_MEMORY, "not enough memory to check compressed PNG data");
  }
  ~InflateWalker() { inflateEnd(&stream_); }
  InflateWalker(const InflateWalker &) = delete;
  InflateWalker &operator=(const InflateWalker &) = delete;

  z_stream &stream() { return stream_; }

private:
  z_stream stream_{};
};

// A zlib compressor of runs, as a raw deflate stream; its blocks hold up to 32K symbols each.
class RunsCompressor {
public:
  RunsCompressor() {
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_RLE) != Z_OK)
      Fail(PXCODEC_ERROR_MEMORY, "not enough memory for the deflate compressor");
  }
  ~RunsCompressor() { deflateEnd(&stream_); }
  RunsCompressor(const RunsCompressor &) = delete;
  RunsCompressor &operator=(const RunsCompressor &) = delete;

  z_stream &stream() { return stream_; }

private:
  static constexpr int kMemLevel = 9;
  z_stream stream_{};
};

// What a sync flush adds beyond deflateBound: the empty stored block and the bits before it.
constexpr size_t kFlushBytes = 8;

// Room for what inflating a piece's blocks writes at a time, to find where they end.
constexpr size_t kInflatedBufferBytes = size_t{64} << 10;

[[noreturn]] void FailWalk() {
  Fail(PXCODEC_ERROR_INTERNAL, "the deflate compressor wrote data that does not inflate");
}

// libdeflate always ends its output with a final block and cannot be told otherwise. Inflating the
// piece block by block (zlib's Z_BLOCK) finds where the last block's header lies and where its data ends,
// as zlib's gzjoin does; the final bit is cleared and an empty stored block aligns the end. The
// inflated bytes are not needed: they go through a small buffer, zlib keeping its own window.
void MakeJoinable(std::vector<uint8_t> &deflated) {
  InflateWalker walker;
  z_stream &stream = walker.stream();
  stream.next_in = deflated.data();
  stream.avail_in = static_cast<uInt>(deflated.size());
  std::vector<uint8_t> inflated(kInflatedBufferBytes);
  size_t headerByte = 0;   // where the final bit of the block being inflated lies
  unsigned headerMask = 1;
  for (;;) {
    if (stream.avail_out == 0) {
      stream.next_out = inflated.data();
      stream.avail_out = static_cast<uInt>(inflated.size());
    }
    int result = inflate(&stream, Z_BLOCK);
    if (result != Z_OK && !(result == Z_BUF_ERROR && stream.avail_out == 0))
      FailWalk();
    if ((stream.data_type & 128) == 0)
      continue;
    size_t consumed = deflated.size() - stream.avail_in;
    unsigned unusedBits = static_cast<unsigned>(stream.data_type) & 7;
    if ((stream.data_type & 64) != 0) { // the end of the final block
      deflated[headerByte] &= static_cast<uint8_t>(~headerMask);
      deflated.resize(consumed);
      if (unusedBits > 0)
        deflated.back() &= static_cast<uint8_t>((1u << (8 - unusedBits)) - 1);
      if (unusedBits < kBlockHeaderBits)
        deflated.push_back(0);
      deflated.insert(deflated.end(), std::begin(kStoredBlockLengths), std::end(kStoredBlockLengths));
      return;
    }
    // At a block boundary: the next block's header starts at the next unread bit.
    headerByte = unusedBits > 0 ? consumed - 1 : consumed;
    headerMask = unusedBits > 0 ? 0x100u >> unusedBits : 1;
    if (headerByte >= deflated.size())
      FailWalk();
  }
}

} // namespace

void DeflateCompressorDeleter::operator()(libdeflate_compressor *compressor) const {
  libdeflate_free_compressor(compressor);
}

libdeflate_compressor *DeflateCompressors::at(int level) {
  DeflateCompressor &compressor = byLevel_[level];
  if (!compressor)
    compressor.reset(libdeflate_alloc_compressor(level));
  if (!compressor)
    Fail(PXCODEC_ERROR_MEMORY, "not enough memory for the deflate compressor");
  return compressor.get();
}

size_t DeflatedSize(libdeflate_compressor *compressor, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(compressor, data.size()));
  return libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size());
}

DeflatedPiece DeflatePiece(libdeflate_compressor *compressor, const std::vector<uint8_t> &data, bool last) {
  DeflatedPiece piece;
  piece.length = data.size();
  piece.adler = libdeflate_adler32(1, data.data(), data.size());
  piece.bytes.resize(libdeflate_deflate_compress_bound(compressor, data.size()));
  size_t size = libdeflate_deflate_compress(compressor, data.data(), data.size(), piece.bytes.data(), piece.bytes.size());
  if (size == 0)
    Fail(PXCODEC_ERROR_INTERNAL, "the deflate compressor ran out of room");
  piece.bytes.resize(size);
  if (!last)
    MakeJoinable(piece.bytes);
  piece.bytes.shrink_to_fit(); // pieces wait in the queue: hold only what they need
  return piece;
}

DeflatedPiece DeflateRuns(const std::vector<uint8_t> &data, bool last) {
  DeflatedPiece piece;
  piece.length = data.size();
  piece.adler = libdeflate_adler32(1, data.data(), data.size());
  RunsCompressor compressor;
  z_stream &stream = compressor.stream();
  piece.bytes.resize(deflateBound(&stream, static_cast<uLong>(data.size())) + kFlushBytes);
  stream.next_in = const_cast<Bytef *>(data.data()); // zlib does not write through it
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = piece.bytes.data();
  stream.avail_out = static_cast<uInt>(piece.bytes.size());
  // A sync flush ends the last block without the final bit and adds an empty stored block.
  int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  if (result != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0 || stream.avail_out == 0)
    Fail(PXCODEC_ERROR_INTERNAL, "the deflate compressor ran out of room");
  piece.bytes.resize(stream.total_out);
  piece.bytes.shrink_to_fit();
  return piece;
}

} // namespace pxcodec
