#include "BatchRunner.h"
#include "StandInCodec.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchRunnerTest, ConversionsShareTheCoresOfTheJobs) {
  struct Case {
    size_t pictures;
    unsigned jobs;
    unsigned threadsEach;
  };
  for (Case c : {Case{8, 4, 1}, Case{4, 1, 1}, Case{2, 4, 2}, Case{3, 8, 2}, Case{1, 4, 4}}) {
    TemporaryFolder folder;
    std::vector<PlannedConversion> plan;
    for (size_t i = 0; i < c.pictures; ++i) {
      std::string name = folder / ("picture-" + std::to_string(i));
      WriteFile(name + ".png", "x");
      plan.push_back({name + ".png", name + ".jpg", ""});
    }
    ResetStandIn();
    size_t finished = RunBatch(plan, Options{}, c.jobs, {[](size_t) {}, [](size_t, const FileOutcome &) {}, [] {}});

    EXPECT_EQ(finished, c.pictures);
    std::vector<StandInCall> calls = StandInCalls();
    EXPECT_EQ(calls.size(), 2 * c.pictures);
    for (const StandInCall &call : calls)
      EXPECT_EQ(call.threads, c.threadsEach) << c.pictures << " pictures, " << c.jobs << " jobs: " << call.function;
  }
}

} // namespace
