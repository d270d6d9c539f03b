// A libjpeg decompressor reading one input file, or a JPEG in memory. Every libjpeg call goes through
// the error guard, so libjpeg's errors and the damage it finds come out as CodecError.
#pragma once

#include "ByteSource.h"
#include "JpegErrors.h"
#include "JpegFileSource.h"

#include <cstdint>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

class JpegDecompression {
public:
  explicit JpegDecompression(ByteSource &file);
  ~JpegDecompression();
  JpegDecompression(const JpegDecompression &) = delete;
  JpegDecompression &operator=(const JpegDecompression &) = delete;

  // Reads the markers up to the first scan, keeping the APP1 segments (EXIF, XMP) and the APP2 ones
  // (the colour profile).
  void readHeader();
  // The colour profile of the APP2 ICC_PROFILE segments joined in their sequence order; empty when
  // there is none or its segments are not a complete sequence.
  std::vector<uint8_t> readIccProfile();
  // Makes libjpeg fail, rather than allocate, where its picture buffers would pass bytes.
  void limitMemory(uint64_t bytes);
  // The header's facts, and the output parameters to set before start().
  jpeg_decompress_struct &info() { return info_; }
  // Starts decoding with the output parameters set. A picture of several scans (progressive ones)
  // is read whole here, and fails as truncated if the file ends first, even between two scans.
  void start();
  // Decodes the next rows, at most count of them, into rows; returns how many it decoded. Fails as
  // truncated once an arithmetic-coded scan has run past the end of the file.
  uint32_t readRows(JSAMPROW *rows, uint32_t count);
  // Reads the rest of the file after the last row, which must hold no more than markers to skip and
  // the end of the picture. A file that simply ends there is accepted.
  void finish();

private:
  JpegErrorManager errors_;
  JpegFileSource source_;
  jpeg_decompress_struct info_{};
};

} // namespace pxcodec
