#include "JpegMemoryDestination.h"

#include "JpegErrors.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr size_t kSmallestBuffer = 1 << 12;

} // namespace

JpegMemoryDestination::JpegMemoryDestination() {
  manager_.owner = this;
  manager_.library.init_destination = Initialise;
  manager_.library.empty_output_buffer = Grow;
  manager_.library.term_destination = Terminate;
}

void JpegMemoryDestination::Initialise(j_compress_ptr info) {
  JpegMemoryDestination &destination = Manager::OwnerOf(info->dest);
  destination.bytes_.clear();
  destination.resize(info, 0, std::max(destination.expectedBytes_, kSmallestBuffer));
}

// libjpeg calls this when the whole buffer is full, whatever free_in_buffer says.
boolean JpegMemoryDestination::Grow(j_compress_ptr info) {
  JpegMemoryDestination &destination = Manager::OwnerOf(info->dest);
  size_t size = destination.bytes_.size();
  destination.resize(info, size, 2 * size);
  return TRUE;
}

void JpegMemoryDestination::Terminate(j_compress_ptr info) {
  JpegMemoryDestination &destination = Manager::OwnerOf(info->dest);
  size_t used = destination.bytes_.size() - destination.manager_.library.free_in_buffer;
  destination.resize(info, used, used);
}

// Keeps the first used bytes and hands libjpeg the rest of a buffer of size bytes.
void JpegMemoryDestination::resize(j_compress_ptr info, size_t used, size_t size) {
  RunJpegCallback(reinterpret_cast<j_common_ptr>(info), [&] { bytes_.resize(size); });
  manager_.library.next_output_byte = bytes_.data() + used;
  manager_.library.free_in_buffer = size - used;
}

} // namespace pxcodec
