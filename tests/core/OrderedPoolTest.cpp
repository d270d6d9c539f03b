#include "OrderedPool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct NoState {};

using Pool = pxcodec::OrderedPool<int, NoState>;

// Queues the numbers 0 to count - 1 as the encoders do (taking the oldest result whenever the pool is
// full), says no more will come, and collects every result.
std::vector<int> RunAll(Pool &pool, int count) {
  std::vector<int> results;
  for (int i = 0; i < count; ++i) {
    while (pool.full())
      results.push_back(pool.takeOldest());
    pool.queue([i](NoState &) { return i; });
  }
  pool.closeQueue();
  while (!pool.empty())
    results.push_back(pool.takeOldest());
  return results;
}

struct PoolCase {
  unsigned threads;
  int jobs;
};

class ClosedPoolTest : public testing::TestWithParam<PoolCase> {};

TEST_P(ClosedPoolTest, FinishesEveryQueuedJobInOrderOnceClosed) {
  Pool pool(GetParam().threads);
  std::vector<int> expected(GetParam().jobs);
  for (int i = 0; i < GetParam().jobs; ++i)
    expected[i] = i;
  EXPECT_EQ(RunAll(pool, GetParam().jobs), expected);
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndJobs, ClosedPoolTest,
                         testing::Values(PoolCase{1, 7}, PoolCase{3, 2}, PoolCase{3, 40}, PoolCase{8, 8},
                                         PoolCase{8, 0}));

TEST(ClosedPoolTest, RaisesTheErrorOfWorkStartedAfterClosing) {
  Pool pool(2);
  for (int i = 0; i < 3; ++i)
    pool.queue([i](NoState &) -> int {
      if (i == 2)
        throw std::runtime_error("third");
      return i;
    });
  pool.closeQueue();
  EXPECT_EQ(pool.takeOldest(), 0);
  EXPECT_EQ(pool.takeOldest(), 1);
  EXPECT_THROW(pool.takeOldest(), std::runtime_error);
}

} // namespace
