#include "DeflatePool.h"

namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 4;

} // namespace

unsigned DeflateThreads(const CodecSettings &settings) { return settings.threadsFor(kMaxThreads); }

} // namespace pxcodec
