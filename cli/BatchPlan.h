// Which file goes where in a batch: the sources, folders expanded, each with its destination.
#pragma once

#include "CommandLine.h"

#include <string>
#include <vector>

struct PlannedConversion {
  std::string source;
  std::string dest;   // with --optimal, the base whose extension the search replaces
  std::string refusal; // why this source cannot be converted; empty when it can
  std::string skip{};  // why this source is left as it is, counted as skipped; empty when it is converted
};

// Expands folders (with --recursive: their pictures, in name order, subfolders included, the output
// folder excepted) and names each destination: the source's name with the extension of --to, beside the
// source or in --output-dir, where pictures found in a folder keep their place below it, below the
// folder's own name when several folders are given. A destination that an earlier source of
// the batch already takes is refused, so the outcome never depends on the order in which jobs finish.
// A destination that is another source of the batch is never written: that source is skipped.
std::vector<PlannedConversion> PlanBatch(const Options &options, const std::vector<std::string> &sources);

// The conversion of the two-name form. With --delete-source or --optimal, a picture that exists as the
// destination (another file than the source) and that the conversion would replace is refused unless
// --force: two pictures named so are far more likely meant as two sources than as a source and a
// picture to replace.
PlannedConversion PlanTwoNames(const Options &options, const std::string &source, const std::string &dest);
