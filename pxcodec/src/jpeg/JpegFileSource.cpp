#include "JpegFileSource.h"

namespace pxcodec {
namespace {

constexpr size_t kChunkBytes = 1 << 16;
constexpr JOCTET kFakeEndOfImage[] = {0xFF, JPEG_EOI};

} // namespace

JpegFileSource::JpegFileSource(ByteSource &file, JpegErrorManager &errors)
    : file_(file), errors_(errors), buffer_(kChunkBytes) {
  manager_.owner = this;
  manager_.library.init_source = Initialise;
  manager_.library.fill_input_buffer = Fill;
  manager_.library.skip_input_data = Skip;
  manager_.library.resync_to_restart = jpeg_resync_to_restart;
  manager_.library.term_source = Terminate;
}

void JpegFileSource::Initialise(j_decompress_ptr) {}

void JpegFileSource::Terminate(j_decompress_ptr) {}

boolean JpegFileSource::Fill(j_decompress_ptr info) {
  Manager::OwnerOf(info->src).fill(info);
  return TRUE;
}

void JpegFileSource::fill(j_decompress_ptr info) {
  size_t got = 0;
  RunJpegCallback(reinterpret_cast<j_common_ptr>(info),
                  [&] { got = file_.readSome(offset_, buffer_.data(), buffer_.size()); });
  if (got == 0 && offset_ == 0)
    AbortJpeg(reinterpret_cast<j_common_ptr>(info), PXCODEC_ERROR_FORMAT, "not a JPEG file");
  if (got == 0) {
    errors_.inputEnded = true;
    manager_.library.next_input_byte = kFakeEndOfImage;
    manager_.library.bytes_in_buffer = sizeof kFakeEndOfImage;
    return;
  }
  offset_ += got;
  manager_.library.next_input_byte = buffer_.data();
  manager_.library.bytes_in_buffer = got;
}

// Skips within the buffer, or past it by moving the read position, so that large segments the decoder
// does not want are never read.
void JpegFileSource::Skip(j_decompress_ptr info, long count) {
  if (count <= 0)
    return;
  JpegFileSource &source = Manager::OwnerOf(info->src);
  jpeg_source_mgr &library = source.manager_.library;
  auto bytes = static_cast<size_t>(count);
  if (bytes <= library.bytes_in_buffer) {
    library.next_input_byte += bytes;
    library.bytes_in_buffer -= bytes;
    return;
  }
  source.offset_ += bytes - library.bytes_in_buffer;
  library.bytes_in_buffer = 0;
}

} // namespace pxcodec
