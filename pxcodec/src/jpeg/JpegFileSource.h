// Feeds libjpeg from an input file in chunks read by position. At the end of the file it hands libjpeg
// a fake end-of-image marker, as libjpeg's own sources do, and notes in the error manager that the
// input ended, so that what libjpeg then finds missing is reported as truncation.
#pragma once

#include "InputFile.h"
#include "JpegErrors.h"
#include "JpegManager.h"

#include <cstdint>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

class JpegFileSource {
public:
  JpegFileSource(InputFile &file, JpegErrorManager &errors);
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
  InputFile &file_;
  JpegErrorManager &errors_;
  uint64_t offset_ = 0;
  std::vector<JOCTET> buffer_;
};

} // namespace pxcodec
