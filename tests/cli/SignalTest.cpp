// pixadoro-convert stopped by signals, alone and inside shell commands.
#include "Process.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SignalTest : public testing::TestWithParam<int> {
protected:
  std::vector<std::string> environment() const { return {"TMPDIR=" + temporary.name()}; }

  // A batch long enough to be signalled while it runs.
  std::vector<std::string> longBatch() {
    fs::create_directories(folder / "in");
    std::string bitmap = ReadFile(TestDataFolder() + "cli/tiny.bmp");
    for (int i = 0; i < 3000; ++i)
      WriteFile(folder / ("in/p" + std::to_string(i) + ".bmp"), bitmap);
    return {"--jobs", "2", "--to", "bmp", "--recursive", "--output-dir", folder / "out", folder / "in"};
  }

  bool workFoldersLeft() const { return !fs::is_empty(temporary.name()); }

  TemporaryFolder folder;
  TemporaryFolder temporary;
};

TEST_P(SignalTest, BatchCleansUpAndEndsByTheSignal) {
  int signal = GetParam();
  BackgroundProcess batch(PIXADORO_CONVERT, longBatch(), environment());
  ASSERT_TRUE(batch.waitForLine());
  batch.signal(signal);
  ASSERT_TRUE(batch.endsWithin(10000));
  ProcessResult result = batch.finish();

  EXPECT_EQ(result.signal, signal) << result.status << result.err;
  EXPECT_FALSE(workFoldersLeft());
  size_t written = 0;
  std::string picture = ReadFile(folder / "in/p0.bmp");
  for (const fs::directory_entry &entry : fs::directory_iterator(folder / "out")) {
    if (entry.path().extension() == ".bmp") {
      EXPECT_EQ(ReadFile(entry.path()), picture) << entry.path();
      ++written;
    } else {
      // Ctrl-C lets the conversions under way end, so no temporary file is left behind.
      EXPECT_NE(signal, SIGINT) << "a temporary file was left: " << entry.path();
    }
  }
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, 3000u) << "the batch ended before the signal came";
  if (signal == SIGINT) {
    EXPECT_NE(result.err.find("interrupted: "), std::string::npos) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) { return std::string(sigabbrev_np(info.param)); });

using SignalInShellTest = SignalTest;

TEST_F(SignalInShellTest, ConversionUnderWayEndsOnTheFirstTerminationSignal) {
  WriteLargeBitmap(folder / "large.bmp");
  BackgroundProcess single(PIXADORO_CONVERT, {folder / "large.bmp", folder / "out.jpg"}, environment());
  while (!workFoldersLeft())
    ::usleep(1000);
  ::usleep(50000);
  single.signal(SIGTERM);
  ASSERT_TRUE(single.endsWithin(10000)) << "a single SIGTERM did not end the conversion";
  ProcessResult result = single.finish();
  EXPECT_EQ(result.signal, SIGTERM) << result.status << result.err;
  EXPECT_FALSE(workFoldersLeft());
  EXPECT_FALSE(PathExists(folder / "out.jpg"));
}

TEST_F(SignalInShellTest, CtrlCStopsTheShellLoopAroundTheProgram) {
  std::vector<std::string> arguments = longBatch();
  // The terminal sends Ctrl-C to the whole job: the shell and the program it waits for.
  std::string loop = "for round in 1 2 3; do \"$0\" \"$@\"; echo \"after round $round\"; done";
  arguments.insert(arguments.begin(), {"-c", loop, PIXADORO_CONVERT});
  ProcessSetting setting;
  setting.ownGroup = true;
  BackgroundProcess shell("/bin/bash", arguments, environment(), setting);
  ASSERT_TRUE(shell.waitForLine());
  shell.signal(SIGINT);
  ASSERT_TRUE(shell.endsWithin(10000));
  ProcessResult result = shell.finish();
  EXPECT_EQ(result.out.find("after round"), std::string::npos) << "the loop went on";
  EXPECT_EQ(result.signal, SIGINT) << result.status;
  EXPECT_FALSE(workFoldersLeft());
}

TEST_F(SignalInShellTest, ClosedOutputEndsTheProgramQuietly) {
  std::vector<std::string> arguments = longBatch();
  std::string pipeline = "\"$0\" \"$@\" | head -n 1 >/dev/null; echo \"status ${PIPESTATUS[0]}\"";
  arguments.insert(arguments.begin(), {"-c", pipeline, PIXADORO_CONVERT});
  ProcessResult result = RunProcess("/bin/bash", arguments, environment());
  EXPECT_EQ(result.out, "status " + std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(workFoldersLeft());
}

} // namespace
