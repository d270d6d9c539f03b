// Which file goes where in a batch: the sources, folders expanded, each with its destination.
#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

struct PlannedConversion {
  std::string source;
  std::string dest;   // with --optimal, the base whose extension the search replaces
  std::string refusal; // why this source cannot be converted; empty when it can
};

// Expands folders (with --recursive: their pictures, in name order, subfolders included, the output
// folder excepted) and names each destination: the source's name with the extension of --to, beside the
// source or in --output-dir, where pictures found in a folder keep their place below it, below the
// folder's own name when several folders are given. A destination that an earlier source of
// the batch already takes is refused, so the outcome never depends on the order in which jobs finish.
std::vector<PlannedConversion> PlanBatch(const Options &options, const std::vector<std::string> &sources);
