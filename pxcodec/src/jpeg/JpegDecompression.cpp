#include "JpegDecompression.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

namespace pxcodec {
namespace {

constexpr unsigned kLongestMarker = 0xFFFF;

} // namespace

JpegDecompression::JpegDecompression(ByteSource &file) : source_(file, errors_) {
  info_.err = PrepareJpegErrors(errors_);
  CallJpeg(errors_, [&] { jpeg_create_decompress(&info_); });
  info_.src = source_.manager();
}

JpegDecompression::~JpegDecompression() { jpeg_destroy_decompress(&info_); }

void JpegDecompression::readHeader() {
  CallJpeg(errors_, [&] {
    jpeg_save_markers(&info_, JPEG_APP0 + 1, kLongestMarker);
    jpeg_save_markers(&info_, JPEG_APP0 + 2, kLongestMarker);
    jpeg_read_header(&info_, TRUE);
  });
}

std::vector<uint8_t> JpegDecompression::readIccProfile() {
  JOCTET *data = nullptr;
  unsigned size = 0;
  CallJpeg(errors_, [&] { jpeg_read_icc_profile(&info_, &data, &size); });
  std::unique_ptr<JOCTET, decltype(&std::free)> owned(data, &std::free);
  return data != nullptr ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

void JpegDecompression::limitMemory(uint64_t bytes) {
  info_.mem->max_memory_to_use = long(std::min<uint64_t>(bytes, LONG_MAX));
}

void JpegDecompression::start() {
  CallJpeg(errors_, [&] { jpeg_start_decompress(&info_); });
  if (errors_.inputEnded)
    Fail(PXCODEC_ERROR_TRUNCATED, "truncated JPEG data");
}

uint32_t JpegDecompression::readRows(JSAMPROW *rows, uint32_t count) {
  JDIMENSION done = 0;
  CallJpeg(errors_, [&] { done = jpeg_read_scanlines(&info_, rows, count); });
  // libjpeg's Huffman decoder warns when a scan's data runs out; its arithmetic decoder fills the
  // rest of the scan with zeros and says nothing, so the file's end is the only sign.
  if (info_.arith_code && errors_.inputEnded)
    Fail(PXCODEC_ERROR_TRUNCATED, "truncated JPEG data");
  return done;
}

void JpegDecompression::finish() {
  CallJpeg(errors_, [&] { jpeg_finish_decompress(&info_); });
}

} // namespace pxcodec
