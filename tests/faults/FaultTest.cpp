// Conversions when the disk, the folders or other programs work against them: each fails with a clear
// reason, leaves no partial file, and keeps an existing destination as it was.
#include "AppPath.h"
#include "ConvertImageFile.h"
#include "FindOptimalFormat.h"
#include "Pictures.h"
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kPhoto = TestDataFolder() + "jpeg/hopper.jpg";
const std::string kOtherPhoto = TestDataFolder() + "png/basn2c16.png";

// Everything in a folder but the names given.
std::vector<std::string> EntriesOf(const std::string &folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a conversion in a child process whose files may not grow past limit bytes, as on a full disk.
ConversionResult ConvertWithFileSizeLimit(const std::string &source, const std::string &dest,
                                          const std::string &work, rlim_t limit) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0)
    return ConversionResult::Failure("no pipe");
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG instead of a signal
    rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
    ConversionResult result = ConvertImageFile(source, dest, work);
    std::string report = (result.ok ? "1" : "0") + result.reason;
    ssize_t ignored = ::write(pipeEnds[1], report.data(), report.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<size_t>(got));
  ::close(pipeEnds[0]);
  ::waitpid(child, nullptr, 0);
  if (report.empty())
    return ConversionResult::Failure("the child ended without a report");
  return report[0] == '1' ? ConversionResult::Success() : ConversionResult::Failure(report.substr(1));
}

class FaultTest : public testing::Test {
protected:
  TemporaryFolder work;
  TemporaryFolder out;
};

TEST_F(FaultTest, FileSizeLimitStopsTheConversionWithoutPartialFiles) {
  for (const char *kind : {".bmp", ".png", ".jpg", ".wmf"}) {
    std::string dest = out / (std::string("old") + kind);
    WriteFile(dest, "old");
    // No file may grow past 4 KiB, so the intermediate bitmap of the 128x128 photo cannot be written.
    ConversionResult result = ConvertWithFileSizeLimit(kPhoto, dest, work.name(), 4096);
    EXPECT_FALSE(result.ok) << kind;
    EXPECT_NE(result.reason.find("File too large"), std::string::npos) << result.reason;
    EXPECT_EQ(ReadFile(dest), "old") << kind;
  }
  EXPECT_EQ(EntriesOf(out.name()), (std::vector<std::string>{"old.bmp", "old.jpg", "old.png", "old.wmf"}));
  EXPECT_EQ(EntriesOf(work.name()), std::vector<std::string>{"work~.lock"}) << "no partial intermediate bitmap";
}

TEST_F(FaultTest, FullFileSystemFailsTheDestinationAndKeepsTheOldOne) {
  TemporaryFolder small;
  if (::mount("pixadoro-test", small.name().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  // An existing bitmap is never replaced, so the bitmap goes to a new name.
  const std::vector<std::string> old = {"old.jpg", "old.png", "old.wmf"};
  for (const std::string &name : old)
    WriteFile(small / name, "old");
  // Twelve of the sixteen pages hold a filler and three the old files: one page, 4 KiB, is left, less
  // than the photo takes in any kind.
  WriteFile(small / "filler", std::string(12 * 4096, 'x'));
  std::vector<std::string> reasons;
  for (const char *name : {"new.bmp", "old.jpg", "old.png", "old.wmf"})
    reasons.push_back(ConvertImageFile(kPhoto, small / name, work.name()).reason);
  std::vector<std::string> left = EntriesOf(small.name());
  std::vector<std::string> contents;
  for (const std::string &name : old)
    contents.push_back(ReadFile(small / name));
  ::umount(small.name().c_str());
  for (const std::string &reason : reasons)
    EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
  EXPECT_EQ(left, (std::vector<std::string>{"filler", "old.jpg", "old.png", "old.wmf"}));
  EXPECT_EQ(contents, std::vector<std::string>(3, "old"));
}

TEST_F(FaultTest, FolderThatCannotBeWrittenFailsWithItsReason) {
  std::string locked = out / "locked";
  fs::create_directory(locked);
  bool immutable = SetImmutable(locked, true);
  if (!immutable && ::geteuid() == 0)
    GTEST_SKIP() << "root writes any folder unless it is immutable, which this file system does not offer";
  if (!immutable)
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  for (const char *kind : {".bmp", ".png", ".jpg", ".wmf"}) {
    ConversionResult result = ConvertImageFile(kPhoto, locked + "/photo" + kind, work.name());
    EXPECT_FALSE(result.ok) << kind;
    EXPECT_NE(result.reason.find("cannot write"), std::string::npos) << result.reason;
  }
  bool empty = fs::is_empty(locked);
  if (immutable)
    SetImmutable(locked, false);
  EXPECT_TRUE(empty);
}

TEST_F(FaultTest, DestinationThatIsAFolderIsRefused) {
  for (const char *kind : {".bmp", ".png", ".jpg", ".wmf"}) {
    std::string dest = out / (std::string("folder") + kind);
    fs::create_directory(dest);
    ConversionResult result = ConvertImageFile(kPhoto, dest, work.name());
    EXPECT_FALSE(result.ok) << kind;
    EXPECT_TRUE(fs::is_directory(dest)) << kind;
    EXPECT_TRUE(fs::is_empty(dest)) << kind;
  }
}

TEST_F(FaultTest, DestinationNamesAsLongAsAFolderAllowsAreWrittenAndReplaced) {
  // A hidden file named after the destination, 15 bytes longer, used to fail names of 241 to 255 bytes
  // with "File name too long".
  for (const char *kind : {".bmp", ".png", ".jpg", ".wmf"}) {
    std::string dest = out / (std::string(255 - 4, 'n') + kind);
    for (const char *round : {"new", "replacing"}) {
      ConversionResult result = ConvertImageFile(kPhoto, dest, work.name(), ExistingDest::ReplaceAll);
      EXPECT_TRUE(result.ok) << kind << " " << round << ": " << result.reason;
    }
  }
  EXPECT_EQ(EntriesOf(out.name()).size(), 4u);
}

TEST_F(FaultTest, ConversionKilledAtAnyMomentLeavesNothingButAWholeDestination) {
  TemporaryFolder pictures;
  std::string source = pictures / "large.bmp";
  QImage large(3000, 2000, QImage::Format_RGB888);
  for (int y = 0; y < large.height(); ++y)
    for (int x = 0; x < large.width(); ++x)
      large.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  ASSERT_TRUE(large.save(QString::fromStdString(source), "BMP"));
  for (const char *kind : {".png", ".jpg", ".wmf", ".bmp"}) {
    std::string name = std::string("killed") + kind;
    pid_t child = ::fork();
    if (child == 0)
      ::_exit(ConvertImageFile(source, out / name, work.name()).ok ? 0 : 1);
    // SIGKILL as soon as anything shows beside the destination: a file being written used to show there
    // under a hidden name, and stay when the program was killed.
    for (int status = 0; EntriesOf(out.name()).empty() && ::waitpid(child, &status, WNOHANG) == 0;) {
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::vector<std::string> left = EntriesOf(out.name());
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{name}) << kind << ": " << left.front();
    if (left != std::vector<std::string>{name})
      continue;
    if (std::string(kind) != ".wmf") {
      EXPECT_EQ(LoadWithQt(out / name).width, 3000) << kind;
    }
    fs::remove(out / name);
  }
}

TEST_F(FaultTest, WorkFilesAreTheUsersAloneAndAReplacedDestinationKeepsItsPermissions) {
  mode_t umask = ::umask(022);
  // The work files used to be made readable by everyone, whatever the pictures were.
  FindOptimalFormat(kPhoto, out / "photo.bmp", work.name());
  for (const std::string &name : EntriesOf(work.name())) {
    struct stat status {};
    ASSERT_EQ(::stat((work / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 077, 0u) << name;
  }
  for (const char *kind : {".bmp", ".png", ".jpg", ".wmf"}) {
    std::string dest = out / (std::string("private") + kind);
    WriteFile(dest, "old");
    ::chmod(dest.c_str(), 0600);
    ConversionResult result = ConvertImageFile(kPhoto, dest, work.name(), ExistingDest::ReplaceAll);
    EXPECT_TRUE(result.ok) << result.reason;
    struct stat status {};
    ASSERT_EQ(::stat(dest.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << kind;
  }
  ::umask(umask);
}

TEST_F(FaultTest, NamedPipeAsSourceIsRefusedAtOnce) {
  for (const char *kind : {".bmp", ".png", ".jpg", ".wmf"}) {
    std::string pipe = out / (std::string("pipe") + kind);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A conversion that waited for a writer used to hang for ever; should it wait, a writer comes and
    // goes after two seconds so that the test fails instead of hanging.
    std::atomic<bool> finished{false};
    std::jthread rescuer([&] {
      for (int tenths = 0; tenths < 20 && !finished; ++tenths)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0)
        ::close(writer);
    });
    ConversionResult result = ConvertImageFile(pipe, out / (std::string("from-pipe") + kind + ".png"), work.name());
    finished = true;
    EXPECT_FALSE(result.ok) << kind;
    EXPECT_NE(result.reason.find("not a regular file"), std::string::npos) << kind << ": " << result.reason;
  }
  EXPECT_EQ(EntriesOf(out.name()), (std::vector<std::string>{"pipe.bmp", "pipe.jpg", "pipe.png", "pipe.wmf"}));
}

TEST_F(FaultTest, IntermediateBitmapThatShrinksOrGoesBetweenTheStagesFailsTheSecondStage) {
  std::string bitmap = work / "temp~.bmp";
  for (auto damage : {+[](const std::string &name) { return ::truncate(name.c_str(), 1000) == 0; },
                      +[](const std::string &name) { return ::unlink(name.c_str()) == 0; }}) {
    ASSERT_EQ(JPEGToBitmap(kPhoto.c_str(), bitmap.c_str()), PXCODEC_OK) << PxCodecLastError();
    ASSERT_TRUE(damage(bitmap));
    for (auto encode : {BitmapFileToPNG, BitmapToJPEG, BitmapToWMF}) {
      WriteFile(out / "old.out", "old");
      EXPECT_NE(encode(bitmap.c_str(), (out / "old.out").c_str()), PXCODEC_OK);
      EXPECT_STRNE(PxCodecLastError(), "");
      EXPECT_EQ(ReadFile(out / "old.out"), "old");
    }
  }
  EXPECT_EQ(EntriesOf(out.name()), std::vector<std::string>{"old.out"});
}

TEST_F(FaultTest, StaleIntermediateBitmapIsReplacedEvenReadOnlyAndStopsTheConversionWhenItCannotBe) {
  std::string bitmap = work / "temp~.bmp";
  WriteFile(bitmap, "stale");
  fs::permissions(bitmap, fs::perms::owner_read);
  ConversionResult readOnly = ConvertImageFile(kPhoto, out / "photo.png", work.name());
  EXPECT_TRUE(readOnly.ok) << readOnly.reason;

  WriteFile(out / "stuck.png", "old");
  WriteFile(bitmap + ".keep", "");
  fs::rename(bitmap + ".keep", bitmap);
  if (!SetImmutable(bitmap, true))
    GTEST_SKIP() << "this file system or user cannot make a file undeletable";
  ConversionResult stuck = ConvertImageFile(kOtherPhoto, out / "stuck.png", work.name());
  SetImmutable(bitmap, false);
  EXPECT_FALSE(stuck.ok);
  EXPECT_NE(stuck.reason.find("cannot remove"), std::string::npos) << stuck.reason;
  EXPECT_EQ(ReadFile(out / "stuck.png"), "old");
}

TEST_F(FaultTest, WorkFolderThatCannotBeWrittenGivesWayToTheUsersCacheFolder) {
  TemporaryFolder cache;
  std::string program = out / "program/";
  fs::create_directory(program);
  bool immutable = SetImmutable(program, true);
  if (!immutable && ::geteuid() == 0)
    GTEST_SKIP() << "root writes any folder unless it is immutable, which this file system does not offer";
  if (!immutable)
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
  ::setenv("XDG_CACHE_HOME", cache.name().c_str(), 1);
  std::string chosen = ChooseWorkFolder(program);
  ::unsetenv("XDG_CACHE_HOME");
  if (immutable)
    SetImmutable(program, false);
  EXPECT_EQ(chosen, cache / "pixadoro/");
  EXPECT_TRUE(fs::is_directory(chosen));
  EXPECT_EQ(ChooseWorkFolder(work.name()), work.name()) << "a writable program folder is the work folder";
}

// A program folder that others may write used to be the work folder, where another user could plant a
// link as work~.lock or swap temp~.bmp between the stages; without HOME the fixed /tmp/pixadoro/ was.
TEST_F(FaultTest, WorkFolderIsNeverOneThatOthersMayWrite) {
  TemporaryFolder cache;
  std::string shared = out / "shared/";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  ::setenv("XDG_CACHE_HOME", cache.name().c_str(), 1);
  std::string withCache = ChooseWorkFolder(shared);
  ASSERT_EQ(::chmod((cache / "pixadoro").c_str(), 0770), 0);
  std::string withSharedCache = ChooseWorkFolder(shared);
  ::unsetenv("XDG_CACHE_HOME");
  WriteFile(out / "not-a-folder", "");
  ::setenv("HOME", (out / "not-a-folder").c_str(), 1);
  std::string withoutCache = ChooseWorkFolder(shared);
  ::setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(withCache, cache / "pixadoro/");
  EXPECT_EQ(withSharedCache, "");
  EXPECT_EQ(withoutCache, "") << "the caller then makes a private folder";
}

TEST_F(FaultTest, ProgramsSharingAWorkFolderNeverReadEachOthersBitmap) {
  // Each process converts its own picture through the same work folder, again and again; without
  // the folder's lock one would sooner or later encode another's intermediate bitmap, or lose its own.
  const std::string sources[4] = {kPhoto, kOtherPhoto, kPhoto, kOtherPhoto};
  constexpr int kRounds = 100;
  pid_t children[4];
  for (int who = 0; who < 4; ++who) {
    children[who] = ::fork();
    if (children[who] == 0) {
      bool allDone = true;
      for (int round = 0; round < kRounds; ++round)
        allDone &= ConvertImageFile(sources[who], out / (std::to_string(who) + "-" + std::to_string(round) + ".png"),
                                    work.name()).ok;
      ::_exit(allDone ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int who = 0; who < 4; ++who) {
    TestPicture expected = LoadWithQt(sources[who]);
    for (int round = 0; round < kRounds; ++round) {
      TestPicture written = LoadWithQt(out / (std::to_string(who) + "-" + std::to_string(round) + ".png"));
      ASSERT_EQ(written.width, expected.width) << who << " " << round;
      ASSERT_EQ(written.height, expected.height) << who << " " << round;
    }
  }
}

} // namespace
