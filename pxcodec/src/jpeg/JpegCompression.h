// A libjpeg compressor writing one output file with the library's JPEG settings, optimised Huffman
// tables and progressive scans. libjpeg holds the whole picture's coefficients for those, so this is
// for pictures of moderate size. Every libjpeg call goes through the error guard, so libjpeg's errors
// come out as CodecError.
#pragma once

#include "JpegErrors.h"
#include "JpegFileDestination.h"
#include "JpegMetadataMarkers.h"
#include "JpegSettings.h"
#include "OutputFile.h"

#include <cstdint>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

class JpegCompression {
public:
  explicit JpegCompression(OutputFile &file);
  ~JpegCompression();
  JpegCompression(const JpegCompression &) = delete;
  JpegCompression &operator=(const JpegCompression &) = delete;

  // Writes the headers, then the metadata's marker segments.
  void start(const JpegPicture &picture, const std::vector<JpegMarker> &markers);
  void writeRow(const uint8_t *row);
  // Writes the rest of the file into the output, which the caller then commits.
  void finish();

private:
  JpegErrorManager errors_;
  JpegFileDestination destination_;
  jpeg_compress_struct info_{};
};

} // namespace pxcodec
