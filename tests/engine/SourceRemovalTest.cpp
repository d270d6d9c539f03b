#include "SourceRemoval.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(SourceRemovalTest, SourceGoesOnlyWhenTheConvertedFileIsAnotherFileThatExists) {
  TemporaryFolder folder;
  std::string source = folder / "photo.png";
  WriteFile(source, "picture");

  EXPECT_FALSE(DeleteSourceAfterConversion(source, folder / "missing.jpg").ok);
  ASSERT_EQ(::link(source.c_str(), (folder / "link.png").c_str()), 0);
  // The picture is in the source itself, however named: nothing to remove, and no failure.
  for (const std::string &itself : {source, folder / "./photo.png", folder / "link.png"}) {
    ConversionResult kept = DeleteSourceAfterConversion(source, itself);
    EXPECT_TRUE(kept.ok) << itself;
    EXPECT_NE(kept.reason.find("the source was kept"), std::string::npos) << itself;
  }
  ASSERT_TRUE(PathExists(source));

  WriteFile(folder / "photo.jpg", "converted");
  ConversionResult removal = DeleteSourceAfterConversion(source, folder / "photo.jpg");
  EXPECT_TRUE(removal.ok) << removal.reason;
  EXPECT_FALSE(PathExists(source));
}

// A source that could not be removed used to leave the command's exit status at 0.
TEST(SourceRemovalTest, SourceThatCannotBeRemovedIsAFailureAndStays) {
  TemporaryFolder folder, out;
  std::string source = folder / "photo.png";
  WriteFile(source, "picture");
  WriteFile(out / "photo.jpg", "converted");
  if (!SetImmutable(folder.name(), true))
    GTEST_SKIP() << "this file system or user cannot make a folder unchangeable";
  ConversionResult removal = DeleteSourceAfterConversion(source, out / "photo.jpg");
  bool stayed = PathExists(source);
  SetImmutable(folder.name(), false);
  EXPECT_FALSE(removal.ok);
  EXPECT_NE(removal.reason.find("cannot delete"), std::string::npos) << removal.reason;
  EXPECT_TRUE(stayed);
}

} // namespace
