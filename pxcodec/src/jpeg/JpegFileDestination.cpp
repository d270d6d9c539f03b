#include "JpegFileDestination.h"

#include "JpegErrors.h"

namespace pxcodec {
namespace {

constexpr size_t kBufferBytes = 1 << 16;

} // namespace

JpegFileDestination::JpegFileDestination(OutputFile &file) : file_(file), buffer_(kBufferBytes) {
  manager_.owner = this;
  manager_.library.init_destination = Initialise;
  manager_.library.empty_output_buffer = Empty;
  manager_.library.term_destination = Terminate;
}

void JpegFileDestination::Initialise(j_compress_ptr info) { Manager::OwnerOf(info->dest).resetBuffer(); }

// libjpeg calls this when the whole buffer is full, whatever free_in_buffer says.
boolean JpegFileDestination::Empty(j_compress_ptr info) {
  JpegFileDestination &destination = Manager::OwnerOf(info->dest);
  destination.write(info, destination.buffer_.size());
  return TRUE;
}

void JpegFileDestination::Terminate(j_compress_ptr info) {
  JpegFileDestination &destination = Manager::OwnerOf(info->dest);
  destination.write(info, destination.buffer_.size() - destination.manager_.library.free_in_buffer);
}

void JpegFileDestination::resetBuffer() {
  manager_.library.next_output_byte = buffer_.data();
  manager_.library.free_in_buffer = buffer_.size();
}

void JpegFileDestination::write(j_compress_ptr info, size_t count) {
  RunJpegCallback(reinterpret_cast<j_common_ptr>(info), [&] { file_.write(buffer_.data(), count); });
  resetBuffer();
}

} // namespace pxcodec
