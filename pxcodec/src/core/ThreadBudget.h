// How many threads one conversion may start. A program that runs several conversions at once gives
// each of its threads a share of the cores, so that together they do not ask for more than it has.
#pragma once

namespace pxcodec {

// The most threads the conversions called from this thread may use; 0 for the machine's cores.
void SetThreadBudget(unsigned threads);

// Threads for a part of a conversion that gains from up to cap of them: the budget (or the machine's
// cores), at most cap, at least one.
unsigned ThreadsFor(unsigned cap);

} // namespace pxcodec
