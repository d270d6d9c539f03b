#include "BatchShard.h"

#include <cstdint>

unsigned ShardOf(const std::string &source, unsigned count) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : source) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return static_cast<unsigned>(hash % count) + 1;
}

std::vector<PlannedConversion> KeepShard(const std::vector<PlannedConversion> &plan, unsigned index, unsigned count) {
  if (count <= 1)
    return plan;
  std::vector<PlannedConversion> part;
  for (const PlannedConversion &conversion : plan)
    if (ShardOf(conversion.source, count) == index)
      part.push_back(conversion);
  return part;
}
