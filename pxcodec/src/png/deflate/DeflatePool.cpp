#include "DeflatePool.h"

namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 4;
// Each compressor of the strongest levels holds a few megabytes while it works (4 to 8 on screen content).
constexpr unsigned kMaxStrongThreads = 6;

} // namespace

unsigned DeflateThreads(const CodecSettings &settings, bool strongLevels) {
  return settings.threadsFor(strongLevels ? kMaxStrongThreads : kMaxThreads);
}

} // namespace pxcodec
