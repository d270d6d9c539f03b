// Takes libjpeg's compressed bytes into memory, growing the buffer as the file grows.
#pragma once

#include "JpegManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

class JpegMemoryDestination {
public:
  JpegMemoryDestination();
  JpegMemoryDestination(const JpegMemoryDestination &) = delete;
  JpegMemoryDestination &operator=(const JpegMemoryDestination &) = delete;

  // What a compressor's dest points at.
  jpeg_destination_mgr *manager() { return &manager_.library; }
  // The next file goes into a fresh buffer of this many bytes at first.
  void expect(size_t bytes) { expectedBytes_ = bytes; }
  // The last file compressed, whole once the compression has finished.
  std::vector<uint8_t> take() { return std::move(bytes_); }

private:
  using Manager = JpegManager<jpeg_destination_mgr, JpegMemoryDestination>;

  static void Initialise(j_compress_ptr info);
  static boolean Grow(j_compress_ptr info);
  static void Terminate(j_compress_ptr info);

  void resize(j_compress_ptr info, size_t used, size_t size);

  Manager manager_{};
  size_t expectedBytes_ = 0;
  std::vector<uint8_t> bytes_;
};

} // namespace pxcodec
