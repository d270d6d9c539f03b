#include "DeflatePool.h"

#include "ThreadBudget.h"

namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 4;

} // namespace

unsigned DefaultDeflateThreads() { return ThreadsFor(kMaxThreads); }

} // namespace pxcodec
