// How many threads one conversion may start. A program that runs several conversions at once gives
// each of its threads a share of the cores, so that together they do not ask for more than it has.
#pragma once

namespace pxcodec {

// The most threads the conversions called from this thread may use; 0 for the CPUs the process may use.
void SetThreadBudget(unsigned threads);

// Threads for a part of a conversion that gains from up to cap of them: the budget (or the CPUs the
// process may use), at most cap, at least one.
unsigned ThreadsFor(unsigned cap);

} // namespace pxcodec
