#include "ConvertImageFile.h"
#include "StandInCodec.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ConvertImageFileTest : public testing::Test {
protected:
  void SetUp() override {
    ResetStandIn();
    WriteFile(pictures / "source.png", "png");
    WriteFile(pictures / "source.bmp", SmallBitmap());
  }

  std::string bitmap() const { return work / "temp~.bmp"; }

  TemporaryFolder work;
  TemporaryFolder pictures;
};

struct StageCase {
  const char *source;
  const char *dest;
  std::vector<const char *> functions;
};

void PrintTo(const StageCase &c, std::ostream *out) { *out << c.source << " to " << c.dest; }

class ConversionStagesTest : public ConvertImageFileTest, public testing::WithParamInterface<StageCase> {};

TEST_P(ConversionStagesTest, EachStageRunsTheOperationOfItsKindThroughTheIntermediateBitmap) {
  const StageCase &stage = GetParam();
  std::string source = pictures / stage.source;
  std::string dest = pictures / stage.dest;
  WriteFile(source, SmallBitmap());

  ConversionResult result = ConvertImageFile(source, dest, work.name());

  ASSERT_TRUE(result.ok) << result.reason;
  std::vector<StandInCall> expected;
  std::string content = SmallBitmap();
  for (const char *function : stage.functions) {
    bool firstStage = std::string(function).find("ToBitmap") != std::string::npos;
    expected.push_back({function, firstStage ? source : bitmap(), firstStage ? bitmap() : dest});
    content += function;
  }
  EXPECT_EQ(StandInCalls(), expected);
  EXPECT_EQ(ReadFile(dest), content);
  EXPECT_TRUE(PathExists(bitmap())) << "the intermediate bitmap stays until the next conversion";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ConversionStagesTest,
    testing::Values(StageCase{"a.jpg", "b.bmp", {"JPEGToBitmap"}},
                    StageCase{"a.JPEG", "b.png", {"JPEGToBitmap", "BitmapFileToPNG"}},
                    StageCase{"a.png", "b.jpeg", {"PNGFileToBitmap", "BitmapToJPEG"}},
                    StageCase{"a.wmf", "b.jpg", {"WMFToBitmap", "BitmapToJPEG"}},
                    StageCase{"a.bmp", "b.wmf", {"BitmapToWMF"}},
                    StageCase{"a.jpg", "b.jpg", {"JPEGToBitmap", "BitmapToJPEG"}},
                    StageCase{"a.bmp", "b.bmp", {}}));

TEST_F(ConvertImageFileTest, StaleIntermediateBitmapIsRemovedFirst) {
  WriteFile(bitmap(), "stale");
  ConversionResult result = ConvertImageFile(pictures / "source.bmp", pictures / "out.bmp", work.name());
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(ReadFile(bitmap()), SmallBitmap());
  EXPECT_EQ(ReadFile(pictures / "out.bmp"), SmallBitmap());
}

TEST_F(ConvertImageFileTest, FailedFirstStageStopsBeforeAnOldBitmapIsEncoded) {
  WriteFile(bitmap(), "stale");
  MakeStandInFail("PNGFileToBitmap", "not a PNG file");

  ConversionResult result = ConvertImageFile(pictures / "source.png", pictures / "out.jpg", work.name());

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, "not a PNG file");
  EXPECT_EQ(StandInCalls().size(), 1u);
  EXPECT_FALSE(PathExists(bitmap()));
  EXPECT_FALSE(PathExists(pictures / "out.jpg"));
}

TEST_F(ConvertImageFileTest, FailedSecondStageIsReported) {
  MakeStandInFail("BitmapToWMF", "disk full");
  ConversionResult result = ConvertImageFile(pictures / "source.png", pictures / "out.wmf", work.name());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.reason, "disk full");
}

TEST_F(ConvertImageFileTest, ExistingBitmapDestinationKeepsItsContentAndTheFailureIsReported) {
  WriteFile(pictures / "out.bmp", "old");
  ConversionResult result = ConvertImageFile(pictures / "source.png", pictures / "out.bmp", work.name());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("already exists"), std::string::npos) << result.reason;
  EXPECT_EQ(ReadFile(pictures / "out.bmp"), "old");
}

TEST_F(ConvertImageFileTest, BitmapOntoItselfLeavesTheSourceAsItWas) {
  ConversionResult result = ConvertImageFile(pictures / "source.bmp", pictures / "source.bmp", work.name());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(ReadFile(pictures / "source.bmp"), SmallBitmap());
}

TEST_F(ConvertImageFileTest, DestinationNamingTheSourceIsWrittenAfterTheSourceWasRead) {
  ConversionResult result = ConvertImageFile(pictures / "source.png", pictures / "source.png", work.name());
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(ReadFile(pictures / "source.png"), "pngPNGFileToBitmapBitmapFileToPNG");
}

TEST_F(ConvertImageFileTest, NamesOfUnknownKindAreRefusedBeforeAnyWork) {
  WriteFile(pictures / "source.tif", "tif");
  for (auto [source, dest] : {std::pair{"source.tif", "out.png"}, std::pair{"source.png", "out.tif"}}) {
    ConversionResult result = ConvertImageFile(pictures / source, pictures / dest, work.name());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.reason.find("unsupported file type"), std::string::npos) << result.reason;
  }
  EXPECT_TRUE(StandInCalls().empty());
}

TEST_F(ConvertImageFileTest, FolderNamedLikeTheIntermediateBitmapStopsTheConversion) {
  ASSERT_EQ(::mkdir(bitmap().c_str(), 0755), 0);
  ConversionResult result = ConvertImageFile(pictures / "source.bmp", pictures / "out.png", work.name());
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(StandInCalls().empty());
  EXPECT_FALSE(PathExists(pictures / "out.png"));
}

TEST_F(ConvertImageFileTest, MissingSourceFailsWithItsReason) {
  ConversionResult result = ConvertImageFile(pictures / "missing.bmp", pictures / "out.png", work.name());
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("missing.bmp"), std::string::npos) << result.reason;
  EXPECT_TRUE(StandInCalls().empty());
}

} // namespace
