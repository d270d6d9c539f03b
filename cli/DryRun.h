// --dry-run: what a batch would do, printed, with nothing touched.
#pragma once

#include "BatchPlan.h"
#include "CommandLine.h"

#include <vector>

// Prints on standard output a line for each picture: "convert SOURCE -> DEST", "skip SOURCE: REASON",
// and "delete SOURCE" after a conversion when --delete-source would remove it; a picture that cannot be
// converted gets its error line on standard error. Returns whether any would fail.
bool PrintDryRun(const std::vector<PlannedConversion> &plan, const Options &options);
