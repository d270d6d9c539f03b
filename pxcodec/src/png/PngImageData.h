// The picture's compressed data: one zlib stream spread over consecutive IDAT chunks, inflated with
// ISA-L's igzip (streaming, and more than twice as fast as zlib's inflate on x86).
#pragma once

#include "PngChunkReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct inflate_state;

namespace pxcodec {

class PngImageData {
public:
  // chunks has just read the header of the first IDAT chunk.
  explicit PngImageData(PngChunkReader &chunks);
  ~PngImageData();
  PngImageData(const PngImageData &) = delete;
  PngImageData &operator=(const PngImageData &) = delete;

  // Inflates the next scanline, of bytes bytes with its filter type byte, failing as soon as the
  // filter type is not one of the five.
  void inflateScanline(uint8_t *scanline, size_t bytes);
  // Called once the picture is complete: checks the stream's checksum when its end is in the data
  // already read, then reads and checks the rest of the IDAT chunks, which are not decoded, leaving
  // chunks at the header of the first chunk after them.
  void finish();

private:
  void inflateExactly(uint8_t *out, size_t count);
  void takeMoreInput();
  std::span<const uint8_t> takeStreamHeader(std::span<const uint8_t> bytes);

  PngChunkReader &chunks_;
  std::unique_ptr<inflate_state> state_;
  // The two bytes that start the zlib stream, checked here since igzip lets some bad ones through.
  uint8_t streamHeader_[2] = {};
  size_t streamHeaderBytes_ = 0;
};

} // namespace pxcodec
