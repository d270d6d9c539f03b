// A batch split into parts that separate runs convert, on one machine or many.
#pragma once

#include "BatchPlan.h"

#include <string>
#include <vector>

// The part, from 1 to count, that a source belongs to: by a hash of its name as given (64-bit FNV-1a),
// the same on every machine and in every run.
unsigned ShardOf(const std::string &source, unsigned count);

// The conversions of the plan whose sources belong to the part index of count.
std::vector<PlannedConversion> KeepShard(const std::vector<PlannedConversion> &plan, unsigned index, unsigned count);
