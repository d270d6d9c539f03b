#include "CodecSettings.h"

#include "UsableCpus.h"

#include <algorithm>

namespace pxcodec {

unsigned CodecSettings::threadsFor(unsigned cap) const {
  unsigned available = threads != 0 ? threads : UsableCpus();
  return std::clamp(available, 1u, std::max(cap, 1u));
}

uint64_t CodecSettings::pixelsAllowed(uint64_t libraryLimit) const {
  return pixelLimit != 0 ? std::min(libraryLimit, pixelLimit) : libraryLimit;
}

} // namespace pxcodec
