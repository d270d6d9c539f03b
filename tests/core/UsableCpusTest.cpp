#include "CodecSettings.h"
#include "UsableCpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

struct QuotaCase {
  const char *cpuMax;
  std::optional<unsigned> cpus;
};

class CpusOfQuotaTest : public testing::TestWithParam<QuotaCase> {};

TEST_P(CpusOfQuotaTest, ReadsQuotaOverPeriodRoundedUp) {
  EXPECT_EQ(pxcodec::CpusOfQuota(GetParam().cpuMax), GetParam().cpus);
}

INSTANTIATE_TEST_SUITE_P(CpuMaxTexts, CpusOfQuotaTest,
                         testing::Values(QuotaCase{"max 100000\n", std::nullopt},
                                         QuotaCase{"200000 100000\n", 2u}, QuotaCase{"150000 100000\n", 2u},
                                         QuotaCase{"20000 100000\n", 1u}, QuotaCase{"", std::nullopt},
                                         QuotaCase{"100000 0\n", std::nullopt},
                                         QuotaCase{"100000\n", std::nullopt},
                                         QuotaCase{"250000\n 100000\n", 3u}, QuotaCase{"-1\n 100000\n", std::nullopt}));

std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set))
        cpus.push_back(cpu);
  return cpus;
}

// The thread budget of a thread held to some CPUs, with no budget of its own.
unsigned ThreadsWhenHeldTo(const std::vector<int> &cpus) {
  unsigned threads = 0;
  std::thread held([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
      CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0)
      threads = pxcodec::CodecSettings{}.threadsFor(64);
  });
  held.join();
  return threads;
}

TEST(UsableCpusTest, ThreadBudgetFollowsTheAffinityMask) {
  std::vector<int> allowed = AllowedCpus();
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(ThreadsWhenHeldTo({allowed[0]}), 1u);
  if (allowed.size() >= 2) {
    EXPECT_EQ(ThreadsWhenHeldTo({allowed[0], allowed[1]}), 2u);
  }
  EXPECT_LE(pxcodec::UsableCpus(), allowed.size());
}

} // namespace
