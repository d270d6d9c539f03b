// Runs the conversions of a batch on several threads, each with a work folder of its own, and hands
// each outcome to the caller in the order the conversions finish.
#pragma once

#include "BatchPlan.h"
#include "FileConversion.h"

#include <chrono>
#include <functional>
#include <vector>

struct BatchEvents {
  std::function<void(size_t index)> started;
  std::function<void(size_t index, const FileOutcome &outcome)> finished;
  std::function<void()> waiting; // called about ten times a second while conversions run
};

// Runs at most threads conversions at once, and lets them use threads cores and, up to two at once,
// the memory of one conversion in all. Stops starting
// new conversions once Interrupted(); returns how many ran to their end.
size_t RunBatch(const std::vector<PlannedConversion> &plan, const Options &options, unsigned threads,
                const BatchEvents &events);
