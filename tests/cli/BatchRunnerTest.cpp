#include "BatchRunner.h"
#include "CommandLine.h"
#include "pxcodec.h"
#include "StandInCodec.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchRunnerTest, ConversionsShareTheCoresAndTheMemoryOfTheJobsAndGetTheEncoderSettings) {
  constexpr unsigned long long kMiB = 1 << 20;
  struct Case {
    size_t pictures;
    unsigned jobs;
    unsigned threadsEach;
    unsigned long long memoryEach;
  };
  for (Case c : {Case{8, 4, 1, 512 * kMiB}, Case{4, 1, 1, 1024 * kMiB}, Case{2, 4, 2, 512 * kMiB},
                 Case{3, 8, 2, 512 * kMiB}, Case{1, 4, 4, 1024 * kMiB}}) {
    TemporaryFolder folder;
    std::vector<PlannedConversion> plan;
    for (size_t i = 0; i < c.pictures; ++i) {
      std::string name = folder / ("picture-" + std::to_string(i));
      WriteFile(name + ".png", "x");
      plan.push_back({name + ".png", name + ".jpg", ""});
    }
    ResetStandIn();
    Options options;
    options.quality = 75;
    options.pngEffort = 3;
    size_t finished = RunBatch(plan, options, c.jobs, {[](size_t) {}, [](size_t, const FileOutcome &) {}, [] {}});

    EXPECT_EQ(finished, c.pictures);
    std::vector<StandInCall> calls = StandInCalls();
    EXPECT_EQ(calls.size(), 2 * c.pictures);
    for (const StandInCall &call : calls) {
      EXPECT_EQ(call.threads, c.threadsEach) << c.pictures << " pictures, " << c.jobs << " jobs: " << call.function;
      EXPECT_EQ(call.memory, c.memoryEach) << c.pictures << " pictures, " << c.jobs << " jobs: " << call.function;
      EXPECT_EQ(call.jpegQuality, 75);
      EXPECT_EQ(call.pngEffort, 3u);
    }
  }
}

TEST(BatchRunnerTest, EveryConversionKeepsTheMetadataTheCommandLineChose) {
  struct Case {
    std::vector<std::string> options;
    int kept;
  };
  const Case cases[] = {{{}, PXCODEC_KEEP_ALL_METADATA},
                        {{"--strip"}, PXCODEC_KEEP_COLOUR_PROFILE},
                        {{"--strip-all"}, PXCODEC_KEEP_NO_METADATA},
                        {{"--strip-all", "--strip"}, PXCODEC_KEEP_NO_METADATA}};
  for (const Case &c : cases) {
    TemporaryFolder folder;
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--to", "jpg", folder / "a.png", folder / "b.png"});
    CommandLine line = ParseCommandLine(arguments);
    ASSERT_EQ(line.action, CommandLine::ConvertMany) << line.error;
    std::vector<PlannedConversion> plan;
    for (const std::string &name : line.names) {
      WriteFile(name, "x");
      plan.push_back({name, name + ".jpg", ""});
    }
    ResetStandIn();
    RunBatch(plan, line.options, 2, {[](size_t) {}, [](size_t, const FileOutcome &) {}, [] {}});
    std::vector<StandInCall> calls = StandInCalls();
    EXPECT_EQ(calls.size(), 4u);
    for (const StandInCall &call : calls)
      EXPECT_EQ(call.metadata, c.kept) << call.function;
  }
}

} // namespace
