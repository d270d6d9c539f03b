#include "DeflatePool.h"

namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 4;
// Each compressor of the strongest levels holds a few megabytes while it works (4 to 7 on screen
// content). A large picture gets 6 of them, which keeps a 50 MP picture's peak memory under 64 MB;
// a small one, whose encode is short and waited for, gets more, each holding its memory for a moment.
constexpr unsigned kMaxStrongThreads = 6;
constexpr unsigned kMaxStrongThreadsSmall = 10;
constexpr uint64_t kSmallDataBytes = uint64_t{8} << 20; // a 2.7 MP picture of 8-bit RGB

} // namespace

unsigned DeflateThreads(const CodecSettings &settings, bool strongLevels, uint64_t dataBytes) {
  if (!strongLevels)
    return settings.threadsFor(kMaxThreads);
  return settings.threadsFor(dataBytes <= kSmallDataBytes ? kMaxStrongThreadsSmall : kMaxStrongThreads);
}

} // namespace pxcodec
