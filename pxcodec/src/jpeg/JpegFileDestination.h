// Takes libjpeg's compressed bytes into an output file, a buffer at a time.
#pragma once

#include "JpegManager.h"
#include "OutputFile.h"

#include <vector>

#include <jpeglib.h>

namespace pxcodec {

class JpegFileDestination {
public:
  explicit JpegFileDestination(OutputFile &file);
  JpegFileDestination(const JpegFileDestination &) = delete;
  JpegFileDestination &operator=(const JpegFileDestination &) = delete;

  // What a compressor's dest points at.
  jpeg_destination_mgr *manager() { return &manager_.library; }

private:
  using Manager = JpegManager<jpeg_destination_mgr, JpegFileDestination>;

  static void Initialise(j_compress_ptr info);
  static boolean Empty(j_compress_ptr info);
  static void Terminate(j_compress_ptr info);

  void resetBuffer();
  void write(j_compress_ptr info, size_t count);

  Manager manager_{};
  OutputFile &file_;
  std::vector<JOCTET> buffer_;
};

} // namespace pxcodec
