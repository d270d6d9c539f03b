#include "ThreadBudget.h"

#include "UsableCpus.h"

#include <algorithm>

namespace pxcodec {
namespace {

thread_local unsigned budget = 0;

} // namespace

void SetThreadBudget(unsigned threads) { budget = threads; }

unsigned ThreadsFor(unsigned cap) {
  unsigned available = budget != 0 ? budget : UsableCpus();
  return std::clamp(available, 1u, std::max(cap, 1u));
}

} // namespace pxcodec
