#include "BatchShard.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class BatchShardTest : public testing::TestWithParam<unsigned> {};

TEST_P(BatchShardTest, PartsTogetherHoldEveryPictureOnce) {
  unsigned count = GetParam();
  std::vector<PlannedConversion> plan;
  for (int i = 0; i < 2000; ++i)
    plan.push_back({"photos/" + std::to_string(i % 37) + "/IMG_" + std::to_string(i) + ".jpg", "", ""});
  std::map<std::string, int> seen;
  for (unsigned index = 1; index <= count; ++index) {
    std::vector<PlannedConversion> part = KeepShard(plan, index, count);
    // No part is left nearly empty or takes nearly all.
    EXPECT_GT(part.size(), plan.size() / count / 2) << index << "/" << count;
    EXPECT_LT(part.size(), plan.size() / count * 2) << index << "/" << count;
    for (const PlannedConversion &conversion : part)
      ++seen[conversion.source];
  }
  EXPECT_EQ(seen.size(), plan.size());
  for (const auto &[source, times] : seen)
    EXPECT_EQ(times, 1) << source;
}

INSTANTIATE_TEST_SUITE_P(Counts, BatchShardTest, testing::Values(1u, 2u, 3u, 7u, 16u));

TEST(BatchShardStabilityTest, PartOfANameNeverChanges) {
  // Runs split by an earlier version of the program must find their pictures in the same parts. The
  // values are 64-bit FNV-1a of the name, modulo the count, plus one.
  EXPECT_EQ(ShardOf("photos/IMG_0001.jpg", 4), 4u);
  EXPECT_EQ(ShardOf("photos/IMG_0002.jpg", 4), 3u);
  EXPECT_EQ(ShardOf("", 1000), 38u);
}

} // namespace
