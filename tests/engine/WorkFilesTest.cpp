#include "ConvertImageFile.h"
#include "FindOptimalFormat.h"
#include "StandInCodec.h"
#include "TestFiles.h"
#include "WorkFiles.h"
#include "WorkFolderLock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kWorkFiles[] = {"temp~.bmp", "dest~.bmp", "dest~.jpg", "dest~.png", "dest~.wmf"};

TEST(DeleteWorkFilesTest, RemovesAllFiveWorkFilesAndNothingElse) {
  TemporaryFolder work;
  for (const char *name : kWorkFiles)
    WriteFile(work / name, "x");
  WriteFile(work / "photo.png", "keep");
  DeleteWorkFiles(work.name());
  for (const char *name : kWorkFiles)
    EXPECT_FALSE(PathExists(work / name)) << name;
  EXPECT_TRUE(PathExists(work / "photo.png"));
}

TEST(DeleteWorkFilesTest, MissingFilesAreSkippedAndAFolderOfAWorkFileNameStays) {
  TemporaryFolder work;
  ASSERT_EQ(::mkdir((work / "dest~.bmp").c_str(), 0755), 0);
  WriteFile(work / "dest~.png", "x");
  DeleteWorkFiles(work.name());
  EXPECT_TRUE(PathExists(work / "dest~.bmp"));
  EXPECT_FALSE(PathExists(work / "dest~.png"));
}

TEST(DeleteWorkFilesTest, FileThatCannotBeRemovedStaysAndTheNamesAfterItAreStillHandled) {
  TemporaryFolder work;
  for (const char *name : kWorkFiles)
    WriteFile(work / name, "x");
  if (!SetImmutable(work / "dest~.bmp", true))
    GTEST_SKIP() << "this file system or user cannot make a file undeletable";
  DeleteWorkFiles(work.name());
  bool stayed = PathExists(work / "dest~.bmp");
  SetImmutable(work / "dest~.bmp", false);
  EXPECT_TRUE(stayed);
  for (const char *name : {"temp~.bmp", "dest~.jpg", "dest~.png", "dest~.wmf"})
    EXPECT_FALSE(PathExists(work / name)) << name;
}

TEST(DeleteWorkFilesTest, WorkFilesInUseByAnotherConversionAreLeftAlone) {
  TemporaryFolder work;
  WriteFile(work / "temp~.bmp", "x");
  {
    WorkFolderLock conversion(work.name(), WorkFolderLock::UntilFree);
    // A separate process would hold the lock the same way; flock locks are per open file.
    DeleteWorkFiles(work.name());
    EXPECT_TRUE(PathExists(work / "temp~.bmp"));
  }
  DeleteWorkFiles(work.name());
  EXPECT_FALSE(PathExists(work / "temp~.bmp"));
}

// Picking the intermediate bitmap in the program folder as the source used to make the conversion delete
// it first, and a candidate as the destination was written over by the search itself.
TEST(WorkFileRefusalTest, WorkFilesAreRefusedAsSourceOrDestinationHoweverNamed) {
  ResetStandIn();
  TemporaryFolder work, pictures;
  WriteFile(work / "temp~.bmp", SmallBitmap());
  WriteFile(work / "dest~.png", "candidate");
  WriteFile(pictures / "photo.bmp", SmallBitmap());
  ASSERT_EQ(::link((work / "temp~.bmp").c_str(), (pictures / "linked.bmp").c_str()), 0);
  ASSERT_EQ(::mkdir((work / "sub").c_str(), 0700), 0);
  const std::pair<std::string, std::string> refused[] = {
      {work / "temp~.bmp", pictures / "out.png"},
      {work / "sub/../temp~.bmp", pictures / "out.png"},
      {pictures / "linked.bmp", pictures / "out.png"},
      {pictures / "photo.bmp", work / "dest~.png"},
      {pictures / "photo.bmp", work / "dest~.jpg"}, // not there yet
      {pictures / "photo.bmp", work / "work~.lock"},
  };
  for (const auto &[source, dest] : refused) {
    ConversionResult result = ConvertImageFile(source, dest, work.name());
    EXPECT_FALSE(result.ok) << source << " to " << dest;
    EXPECT_NE(result.reason.find("work files"), std::string::npos) << result.reason;
  }
  OptimalFormatResult optimal = FindOptimalFormat(pictures / "photo.bmp", work / "dest~.bmp", work.name());
  EXPECT_FALSE(optimal.result.ok);
  EXPECT_NE(optimal.result.reason.find("work files"), std::string::npos) << optimal.result.reason;
  EXPECT_TRUE(StandInCalls().empty());
  EXPECT_EQ(ReadFile(work / "temp~.bmp"), SmallBitmap());
  EXPECT_EQ(ReadFile(work / "dest~.png"), "candidate");
  EXPECT_FALSE(ConvertImageFile(pictures / "photo.bmp", pictures / "out.png", "").ok) << "no work folder";
}

} // namespace
