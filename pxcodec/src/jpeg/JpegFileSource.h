// Feeds libjpeg from an input file, or bytes in memory, in chunks read by position. At the end of the
// input it hands libjpeg a fake end-of-image marker, as libjpeg's own sources do, and notes in the
// error manager that the input ended, so that what libjpeg then finds missing is reported as
// truncation.
#pragma once

#include "ByteSource.h"
#include "JpegErrors.h"
#include "JpegManager.h"

#include <cstdint>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

class JpegFileSource {
public:
  JpegFileSource(ByteSource &file, JpegErrorManager &errors);
  JpegFileSource(const JpegFileSource &) = delete;
  JpegFileSource &operator=(const JpegFileSource &) = delete;

  // What a decompressor's src points at.
  jpeg_source_mgr *manager() { return &manager_.library; }

private:
  using Manager = JpegManager<jpeg_source_mgr, JpegFileSource>;

  static void Initialise(j_decompress_ptr info);
  static boolean Fill(j_decompress_ptr info);
  static void Skip(j_decompress_ptr info, long count);
  static void Terminate(j_decompress_ptr info);

  void fill(j_decompress_ptr info);

  Manager manager_{};
  ByteSource &file_;
  JpegErrorManager &errors_;
  uint64_t offset_ = 0;
  std::vector<JOCTET> buffer_;
};

} // namespace pxcodec
