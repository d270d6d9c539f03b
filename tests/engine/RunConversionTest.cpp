#include "RunConversion.h"
#include "StandInCodec.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

class RunConversionTest : public testing::Test {
protected:
  void SetUp() override {
    ResetStandIn();
    WriteFile(source, "picture");
  }

  TemporaryFolder work;
  TemporaryFolder pictures;
  std::string source = pictures / "photo.png";
};

TEST_F(RunConversionTest, SourceGoesAfterAConversionIntoAnotherFile) {
  ConversionOutcome outcome = RunConversion({source, pictures / "photo.jpg", false, true}, work.name());

  ASSERT_TRUE(outcome.converted.ok) << outcome.converted.reason;
  EXPECT_EQ(outcome.written, pictures / "photo.jpg");
  EXPECT_TRUE(outcome.sourceRemoval.ok) << outcome.sourceRemoval.reason;
  EXPECT_FALSE(PathExists(source));
  EXPECT_EQ(ReadFile(pictures / "photo.jpg"), "picturePNGFileToBitmapBitmapToJPEG");
}

TEST_F(RunConversionTest, SourceStaysWhenItIsTheOptimalFileOrTheConversionFails) {
  // The stand-in's JPEG candidate is the smaller, so the search's final name is the source itself.
  std::string jpegSource = pictures / "photo.jpg";
  WriteFile(jpegSource, "picture");
  ConversionOutcome optimal = RunConversion({jpegSource, jpegSource, true, true}, work.name());
  EXPECT_TRUE(optimal.converted.ok) << optimal.converted.reason;
  EXPECT_EQ(optimal.written, jpegSource);
  EXPECT_TRUE(optimal.sourceRemoval.ok) << "nothing to remove is no failure";
  EXPECT_NE(optimal.sourceRemoval.reason.find("the source was kept"), std::string::npos);
  EXPECT_EQ(ReadFile(jpegSource), "picture");

  MakeStandInFail("BitmapToJPEG", "disk full");
  ConversionOutcome failed = RunConversion({source, pictures / "out.jpg", false, true}, work.name());
  EXPECT_FALSE(failed.converted.ok);
  EXPECT_EQ(failed.converted.reason, "disk full");
  EXPECT_TRUE(PathExists(source));
}

} // namespace
