// pixadoro-convert run as a user runs it.
#include "CommandLine.h"
#include "Process.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <codecvt>
#include <filesystem>
#include <map>
#include <locale>
#include <regex>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class ConvertCommandTest : public testing::Test {
protected:
  ProcessResult convert(const std::vector<std::string> &arguments) {
    return RunProcess(PIXADORO_CONVERT, arguments, {"TMPDIR=" + temporary.name()});
  }

  // A small valid bitmap: every command here copies bitmaps, which needs no decoding.
  void writeBitmap(const std::string &name) { WriteFile(name, SmallBitmap()); }

  bool workFoldersLeft() const { return !fs::is_empty(temporary.name()); }

  TemporaryFolder folder;
  TemporaryFolder temporary;
};

TEST_F(ConvertCommandTest, TwoNamesConvertSilentlyAndFailuresAndWrongUsageHaveTheirStatus) {
  writeBitmap(folder / "a.bmp");

  ProcessResult done = convert({folder / "a.bmp", folder / "b.bmp"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out + done.err, "");
  EXPECT_EQ(ReadFile(folder / "b.bmp"), ReadFile(folder / "a.bmp"));

  ProcessResult failed = convert({folder / "missing.bmp", folder / "c.bmp"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err.rfind("pixadoro-convert: cannot convert " + folder / "missing.bmp" + ": ", 0), 0u) << failed.err;

  ProcessResult wrong = convert({folder / "a.bmp"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("usage: pixadoro-convert"), std::string::npos);
  EXPECT_FALSE(workFoldersLeft());
}

TEST_F(ConvertCommandTest, NamedPipeAsSourceFailsAtOnce) {
  // The conversion used to wait for a writer for ever.
  ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  BackgroundProcess single(PIXADORO_CONVERT, {folder / "pipe.png", folder / "out.bmp"}, {"TMPDIR=" + temporary.name()});
  ASSERT_TRUE(single.endsWithin(10000));
  ProcessResult result = single.finish();
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
  EXPECT_FALSE(PathExists(folder / "out.bmp"));
  EXPECT_FALSE(workFoldersLeft());
}

TEST_F(ConvertCommandTest, KilledRunLeavesNothingBesideItsDestinationAndTheNextRunSweepsItsWorkFolder) {
  WriteLargeBitmap(folder / "large.bmp");
  BackgroundProcess killed(PIXADORO_CONVERT, {folder / "large.bmp", folder / "large.png"}, {"TMPDIR=" + temporary.name()});
  while (!workFoldersLeft())
    ::usleep(1000);
  ::usleep(100000);
  killed.signal(SIGKILL);
  killed.finish();
  ASSERT_TRUE(workFoldersLeft());
  for (const fs::directory_entry &entry : fs::directory_iterator(folder.name()))
    EXPECT_TRUE(entry.path().filename() == "large.bmp" || entry.path().filename() == "large.png") << entry.path();
  // As old as a dead run's folder gets, beyond the seconds a new run has to lock its own.
  for (const fs::directory_entry &entry : fs::directory_iterator(temporary.name()))
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));

  writeBitmap(folder / "a.bmp");
  ProcessResult next = convert({folder / "a.bmp", folder / "b.bmp"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_FALSE(workFoldersLeft()) << "the killed run's work folder was left";
}

// A batch used to convert a.bmp into a.png, replacing the PNG that was another of its sources, and with
// --delete-source then to lose both originals.
TEST_F(ConvertCommandTest, DestinationThatIsAnotherSourceOfTheBatchIsNeverWritten) {
  fs::create_directories(folder / "png");
  writeBitmap(folder / "png/a.bmp");
  fs::copy_file(TestDataFolder() + "png/basn3p04.png", folder / "png/a.png");
  fs::create_directories(folder / "wmf");
  writeBitmap(folder / "van.bmp");
  ASSERT_EQ(convert({folder / "van.bmp", folder / "wmf/van.wmf"}).status, 0);
  fs::copy_file(TestDataFolder() + "jpeg/hopper.jpg", folder / "wmf/van.jpg");
  std::map<std::string, std::string> before;
  for (const char *name : {"png/a.bmp", "png/a.png", "wmf/van.jpg", "wmf/van.wmf"})
    before[name] = ReadFile(folder / name);

  for (const char *kind : {"png", "wmf"}) {
    ProcessResult batch = convert({"--delete-source", "--to", kind, "--recursive", folder / kind});
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_NE(batch.err.find("is another source of this batch"), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("0 converted, 2 skipped, 0 failed"), std::string::npos) << batch.err;
  }
  for (const auto &[name, bytes] : before)
    EXPECT_EQ(ReadFile(folder / name), bytes) << name;
}

// A JPEG converted into itself used to be encoded once more, losing quality for good.
TEST_F(ConvertCommandTest, SourceAlreadyOfTheKindAskedIsSkippedUnlessForced) {
  std::string photo = folder / "x.jpg";
  fs::copy_file(TestDataFolder() + "jpeg/hopper.jpg", photo);
  for (std::vector<std::string> arguments : {std::vector<std::string>{"--to", "jpg", photo}, {photo, photo}}) {
    ProcessResult skipped = convert(arguments);
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_NE(skipped.err.find("skipped " + photo + ": it is its own destination"), std::string::npos) << skipped.err;
    EXPECT_EQ(ReadFile(photo), ReadFile(TestDataFolder() + "jpeg/hopper.jpg"));
  }
  EXPECT_EQ(convert({"--force", "--to", "jpg", photo}).status, 0);
  EXPECT_NE(ReadFile(photo), ReadFile(TestDataFolder() + "jpeg/hopper.jpg")) << "--force converts it again";
}

// Two photos named without --to, meant as two sources, used to leave one photo: x converted over y, then
// x deleted.
TEST_F(ConvertCommandTest, TwoPicturesNamedWithDeleteSourceOrOptimalReplaceNeitherUnlessForced) {
  std::string x = folder / "x.jpg", y = folder / "y.jpg";
  fs::copy_file(TestDataFolder() + "jpeg/hopper.jpg", x);
  fs::copy_file(TestDataFolder() + "jpeg/hopper_gray.jpg", y);
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--delete-source", x, y}, y + " exists; to convert several pictures use --to KIND"},
      {{"--optimal", "--delete-source", x, y}, y + " exists; to convert several pictures use --output-dir DIR"},
      {{"--optimal", x, y}, y + " exists; to convert several pictures use --output-dir DIR"}};
  for (const auto &[arguments, reason] : refused) {
    ProcessResult result = convert(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(x), ReadFile(TestDataFolder() + "jpeg/hopper.jpg"));
    EXPECT_EQ(ReadFile(y), ReadFile(TestDataFolder() + "jpeg/hopper_gray.jpg"));
  }
  EXPECT_EQ(convert({"--delete-source", "--force", x, y}).status, 0);
  EXPECT_FALSE(PathExists(x));
  EXPECT_TRUE(PathExists(y));
}

// A source that --delete-source could not remove used to leave the exit status at 0.
TEST_F(ConvertCommandTest, SourceThatCannotBeDeletedFailsTheCommandAndBothFilesStay) {
  fs::create_directories(folder / "in");
  writeBitmap(folder / "in/a.bmp");
  if (!SetImmutable(folder / "in", true))
    GTEST_SKIP() << "this file system or user cannot make a folder unchangeable";
  ProcessResult batch = convert({"--delete-source", "--to", "png", "--output-dir", folder / "out", folder / "in/a.bmp"});
  ProcessResult single = convert({"--delete-source", folder / "in/a.bmp", folder / "out/b.png"});
  SetImmutable(folder / "in", false);
  for (const ProcessResult &result : {batch, single}) {
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("cannot delete " + folder / "in/a.bmp"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(PathExists(folder / "in/a.bmp"));
  EXPECT_TRUE(PathExists(folder / "out/a.png"));
  EXPECT_TRUE(PathExists(folder / "out/b.png"));
}

// Where the file system cannot make a file without a name, a hidden file beside the destination holds
// the picture until it is complete: it fits the longest names and is never left behind.
TEST_F(ConvertCommandTest, WithoutUnnamedFilesAHiddenFileStandsInAndIsNeverLeft) {
  std::vector<std::string> environment{"TMPDIR=" + temporary.name(), "LD_PRELOAD=" PIXADORO_NO_UNNAMED_FILES,
                                       "ASAN_OPTIONS=verify_asan_link_order=0"};
  fs::create_directories(folder / "out");
  std::string photo = TestDataFolder() + "jpeg/hopper.jpg";
  WriteFile(folder / "cut.jpg", ReadFile(photo).substr(0, 3000));
  std::string longName = std::string(255 - 4, 'n');
  for (const char *kind : {".bmp", ".png", ".jpg", ".wmf"}) {
    std::string dest = folder / "out/" + longName + kind;
    for (const char *round : {"new", "replacing"}) {
      ProcessResult result = RunProcess(PIXADORO_CONVERT, {"--force", photo, dest}, environment);
      EXPECT_EQ(result.status, 0) << kind << " " << round << ": " << result.err;
    }
    ProcessResult failed = RunProcess(PIXADORO_CONVERT, {"--force", folder / "cut.jpg", dest}, environment);
    EXPECT_EQ(failed.status, 1) << kind;
  }
  size_t entries = 0;
  for (const fs::directory_entry &entry : fs::directory_iterator(folder / "out")) {
    EXPECT_EQ(entry.path().filename().string().substr(0, longName.size()), longName) << entry.path();
    ++entries;
  }
  EXPECT_EQ(entries, 4u);
  EXPECT_FALSE(workFoldersLeft());
}

TEST_F(ConvertCommandTest, FailingFileAmongGoodOnesLetsTheOthersGoOn) {
  writeBitmap(folder / "a.bmp");
  writeBitmap(folder / "c.bmp");
  ProcessResult batch =
      convert({"--to", "bmp", "--output-dir", folder / "out", folder / "a.bmp", folder / "b.bmp", folder / "c.bmp"});
  EXPECT_EQ(batch.status, 1);
  EXPECT_TRUE(PathExists(folder / "out/a.bmp"));
  EXPECT_TRUE(PathExists(folder / "out/c.bmp"));
  EXPECT_NE(batch.err.find("cannot convert " + folder / "b.bmp"), std::string::npos) << batch.err;
  EXPECT_NE(batch.out.find(folder / "a.bmp -> " + folder / "out/a.bmp"), std::string::npos) << batch.out;
  EXPECT_NE(batch.err.find("2 converted, 0 skipped, 1 failed"), std::string::npos) << batch.err;
  EXPECT_FALSE(workFoldersLeft());
}

TEST_F(ConvertCommandTest, DeleteSourceOnlyAfterAConversionIntoAnotherFile) {
  writeBitmap(folder / "keep.bmp");
  writeBitmap(folder / "go.bmp");
  // keep.bmp would be converted onto itself, and an existing BMP destination is kept: it is skipped.
  ProcessResult kept = convert({"--delete-source", "--to", "bmp", folder / "keep.bmp"});
  EXPECT_EQ(kept.status, 0);
  EXPECT_NE(kept.err.find("0 converted, 1 skipped, 0 failed"), std::string::npos) << kept.err;
  EXPECT_TRUE(PathExists(folder / "keep.bmp"));
  // Forced onto itself, the conversion succeeds, but the file written is the source: it stays too.
  ProcessResult forced = convert({"--delete-source", "--force", "--to", "bmp", folder / "keep.bmp"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_TRUE(PathExists(folder / "keep.bmp"));
  EXPECT_NE(forced.err.find("the source was kept"), std::string::npos) << forced.err;

  ProcessResult gone = convert({"--delete-source", "--to", "bmp", "--output-dir", folder / "out", folder / "go.bmp"});
  EXPECT_EQ(gone.status, 0) << gone.err;
  EXPECT_FALSE(PathExists(folder / "go.bmp"));
  EXPECT_TRUE(PathExists(folder / "out/go.bmp"));
}

TEST_F(ConvertCommandTest, ExistingDestinationsKeptByTheRuleAreSkippedAndSucceed) {
  writeBitmap(folder / "a.bmp");
  WriteFile(folder / "out.bmp", "old");
  for (std::vector<std::string> kept : {std::vector<std::string>{}, {"--no-clobber"}}) {
    kept.insert(kept.end(), {"--delete-source", folder / "a.bmp", folder / "out.bmp"});
    ProcessResult skipped = convert(kept);
    EXPECT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(skipped.err, "pixadoro-convert: skipped " + folder / "a.bmp: " + folder / "out.bmp exists\n");
    EXPECT_TRUE(PathExists(folder / "a.bmp"));
  }
  EXPECT_EQ(ReadFile(folder / "out.bmp"), "old");
  EXPECT_EQ(convert({"--force", folder / "a.bmp", folder / "out.bmp"}).status, 0);
  EXPECT_EQ(ReadFile(folder / "out.bmp"), ReadFile(folder / "a.bmp"));
}

TEST_F(ConvertCommandTest, ReRunSkipsWhatTheFirstRunConvertedAndSucceeds) {
  for (const char *name : {"in/a.bmp", "in/b.bmp", "in/sub/c.bmp"}) {
    fs::create_directories(fs::path(folder / name).parent_path());
    writeBitmap(folder / name);
  }
  WriteFile(folder / "in/sub/d.bmp", "not a bitmap");
  std::vector<std::string> batch{"-r", "-t", "png", "-o", folder / "out", folder / "in"};
  ProcessResult first = convert(batch);
  EXPECT_EQ(first.status, 1);
  EXPECT_NE(first.err.find("3 converted, 0 skipped, 1 failed"), std::string::npos) << first.err;
  fs::remove(folder / "in/sub/d.bmp");

  batch.insert(batch.begin(), "--no-clobber");
  ProcessResult again = convert(batch);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("skipped " + folder / "in/a.bmp: " + folder / "out/a.png exists"), std::string::npos);
  EXPECT_NE(again.err.find("0 converted, 3 skipped, 0 failed"), std::string::npos) << again.err;

  batch.insert(batch.begin(), "--quiet");
  ProcessResult quiet = convert(batch);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out + quiet.err, "");
}

TEST_F(ConvertCommandTest, ListThatCannotBeWrittenFailsTheRun) {
  writeBitmap(folder / "a.bmp");
  ProcessResult full = RunProcess("/bin/bash", {"-c", "\"$0\" -t bmp -o \"$1\" \"$2\" >/dev/full", PIXADORO_CONVERT,
                                                folder / "out", folder / "a.bmp"},
                                  {"TMPDIR=" + temporary.name()});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write standard output: No space left on device"), std::string::npos) << full.err;
}

TEST_F(ConvertCommandTest, ListOfConvertedFilesGoesToStandardOutputWhileTheBarFitsTheTerminal) {
  fs::create_directories(folder / "in");
  // Names of several-byte characters, longer than the terminal is wide.
  std::string longName = "in/" + std::string(20, 'x');
  for (int i = 0; i < 12; ++i)
    longName += "\u00e9\u6f22";
  for (int i = 0; i < 40; ++i)
    writeBitmap(folder / (longName + std::to_string(i) + ".bmp"));
  ProcessSetting narrowTerminal;
  narrowTerminal.errorTerminalColumns = 30;
  ProcessResult batch = RunProcess(PIXADORO_CONVERT, {"-j2", "-t", "bmp", "-o", folder / "out", "-r", folder / "in"},
                                   {"TMPDIR=" + temporary.name()}, narrowTerminal);
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(std::count(batch.out.begin(), batch.out.end(), '\n'), 40) << batch.out;
  EXPECT_NE(batch.out.find(folder / (longName + "7.bmp") + " -> "), std::string::npos) << batch.out;
  // Each drawing of the bar starts with a carriage return and ends by clearing the rest of the line.
  std::regex drawing("\r([^\r\n]*)\x1b\\[K");
  size_t drawings = 0;
  for (std::sregex_iterator it(batch.err.begin(), batch.err.end(), drawing), end; it != end; ++it, ++drawings) {
    std::u32string characters = std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t>().from_bytes((*it)[1].str());
    size_t width = 0;
    for (char32_t c : characters)
      width += c == U'\u6f22' ? 2 : 1;
    EXPECT_LT(width, 30u) << (*it)[1];
  }
  EXPECT_GT(drawings, 0u) << batch.err;
}

TEST_F(ConvertCommandTest, BatchGivesTheSameBytesWhateverTheNumberOfJobs) {
  fs::create_directories(folder / "in");
  for (const char *name : {"png/basn3p04.png", "png/basi6a08.png", "png/tbrn2c08.png", "jpeg/hopper.jpg",
                           "jpeg/hopper_gray.jpg", "jpeg/video-001.cmyk.jpeg", "bmp/rgb24.bmp", "bmp/pal8rletrns.bmp"})
    fs::copy_file(TestDataFolder() + name, folder / ("in/" + fs::path(name).filename().string()));
  for (const char *kind : {"png", "jpg"}) {
    std::string one = folder / (std::string("one-") + kind), four = folder / (std::string("four-") + kind);
    ASSERT_EQ(convert({"--jobs", "1", "--to", kind, "--recursive", "--output-dir", one, folder / "in"}).status, 0);
    ASSERT_EQ(convert({"--jobs", "4", "--to", kind, "--recursive", "--output-dir", four, folder / "in"}).status, 0);
    size_t compared = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(one)) {
      EXPECT_EQ(ReadFile(entry.path()), ReadFile(four + "/" + entry.path().filename().string())) << entry.path();
      ++compared;
    }
    EXPECT_EQ(compared, 8u);
  }
}

TEST_F(ConvertCommandTest, OptimalSearchPrintsTheNameItWrote) {
  std::string flat = folder / "flat.png", photo = folder / "photo.jpg";
  fs::copy_file(TestDataFolder() + "png/basn3p04.png", flat);
  fs::copy_file(TestDataFolder() + "jpeg/hopper.jpg", photo);

  ProcessResult one = convert({"--optimal", flat, folder / "out.bmp"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, folder / "out.png\n");

  ProcessResult batch = convert({"--optimal", "--output-dir", folder / "best", flat, photo});
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_NE(batch.out.find(flat + " -> " + folder / "best/flat.png"), std::string::npos) << batch.out;
  EXPECT_NE(batch.out.find(photo + " -> " + folder / "best/photo.jpg"), std::string::npos) << batch.out;
  // The photo is already its own optimal file: nothing is written over it.
  ProcessResult itself = convert({"--optimal", photo, photo});
  EXPECT_EQ(itself.status, 0) << itself.err;
  EXPECT_EQ(itself.out, photo + "\n");
  EXPECT_EQ(ReadFile(photo), ReadFile(TestDataFolder() + "jpeg/hopper.jpg"));
}

TEST(ConvertCommandHelpTest, HelpManualPageAndReadmeNameTheSameOptions) {
  std::regex option("--[a-z][a-z-]+");
  auto options = [&](const std::string &text) {
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
      found.insert(it->str());
    return found;
  };
  std::string manual = std::regex_replace(ReadFile(PIXADORO_SOURCE_DIR "/cli/pixadoro-convert.1"), std::regex(R"(\\-)"), "-");
  // Both documents show other tools' options beside ours.
  auto ours = [&](const std::string &text) {
    std::set<std::string> found = options(text);
    for (const char *other : {"--sshlogin", "--workdir", "--array", "--quick", "--bench", "--fuzz", "--install", "--prefix"})
      found.erase(other);
    return found;
  };
  std::set<std::string> help = options(std::string(kUsage) + kHelp);
  EXPECT_EQ(help, ours(manual));
  // The README names only options that exist.
  std::set<std::string> readme = ours(ReadFile(PIXADORO_SOURCE_DIR "/README.md"));
  EXPECT_TRUE(std::includes(help.begin(), help.end(), readme.begin(), readme.end())) << testing::PrintToString(readme);
  EXPECT_EQ(options(ReadFile(PIXADORO_SOURCE_DIR "/cli/pixadoro-convert.bash")), help);
}

TEST(ConvertCommandHelpTest, BashCompletesOptionsKindsAndPictures) {
  TemporaryFolder folder;
  WriteFile(folder / "photo.JPG", "x");
  WriteFile(folder / "notes.txt", "x");
  std::filesystem::create_directories(folder / "album");
  // Completes the last word of a command line as bash would, one candidate a line.
  auto complete = [&](const std::string &line) {
    std::string script = "source /usr/share/bash-completion/bash_completion; source \"$0\"; cd \"$1\"; "
                         "COMP_LINE=\"$2\"; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<<\"$2\"; "
                         "[[ $2 == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                         "_pixadoro_convert; printf '%s\\n' \"${COMPREPLY[@]}\" | sort";
    return RunProcess("/bin/bash", {"-c", script, PIXADORO_SOURCE_DIR "/cli/pixadoro-convert.bash", folder.name(), line}).out;
  };
  EXPECT_EQ(complete("pixadoro-convert --png-e"), "--png-effort\n");
  EXPECT_EQ(complete("pixadoro-convert -t "), "bmp\njpeg\njpg\npng\nwmf\n");
  EXPECT_EQ(complete("pixadoro-convert --png-effort b"), "best\n");
  EXPECT_EQ(complete("pixadoro-convert -q "), "album\nphoto.JPG\n");
}

} // namespace
