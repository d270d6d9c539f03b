#include "DeflatePool.h"

namespace pxcodec {

unsigned DeflateThreads(const CodecSettings &settings, bool strongLevels) {
  return settings.threadsFor(strongLevels ? kMaxStrongDeflateThreads : kMaxDeflateThreads);
}

} // namespace pxcodec
