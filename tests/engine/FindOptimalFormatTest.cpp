#include "FindOptimalFormat.h"
#include "StandInCodec.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct ChoiceCase {
  int32_t jpeg;
  int32_t png;
  const char *extension;
};

void PrintTo(const ChoiceCase &c, std::ostream *out) { *out << "J=" << c.jpeg << " P=" << c.png; }

class OptimalChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(OptimalChoiceTest, SmallerPngWinsAndEverythingElseGivesJpeg) {
  EXPECT_EQ(ChooseOptimalExtension(GetParam().jpeg, GetParam().png), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OptimalChoiceTest,
                         testing::Values(ChoiceCase{12000, 10000, ".png"}, ChoiceCase{10000, 12000, ".jpg"},
                                         ChoiceCase{5000, 5000, ".jpg"}, ChoiceCase{12000, -1, ".png"},
                                         ChoiceCase{-1, 12000, ".jpg"}, ChoiceCase{-1, -1, ".jpg"},
                                         ChoiceCase{12000, 0, ".png"}, ChoiceCase{0, 0, ".jpg"},
                                         // a JPEG of 2 GiB or more reads as negative
                                         ChoiceCase{INT32_MIN, 5, ".jpg"}));

TEST(FileSizeOfTest, AnyEntryCountsAndAMissingOneIsMinusOne) {
  TemporaryFolder folder;
  WriteFile(folder / "empty", "");
  WriteFile(folder / ".hidden", "12345");
  WriteFile(folder / "readonly", "123");
  ASSERT_EQ(::chmod((folder / "readonly").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0755), 0);
  struct stat status {};
  ASSERT_EQ(::stat((folder / "sub").c_str(), &status), 0);

  EXPECT_EQ(FileSizeOf(folder / "missing"), -1);
  EXPECT_EQ(FileSizeOf(folder / "empty"), 0);
  EXPECT_EQ(FileSizeOf(folder / ".hidden"), 5);
  EXPECT_EQ(FileSizeOf(folder / "readonly"), 3);
  EXPECT_EQ(FileSizeOf(folder / "sub"), static_cast<int32_t>(status.st_size));
}

class FindOptimalFormatTest : public testing::Test {
protected:
  void SetUp() override { ResetStandIn(); }

  std::string candidate(const char *name) const { return work / name; }

  TemporaryFolder work;
  TemporaryFolder pictures;
};

// With the stand-in codec each output is its input followed by the operations' names, so the JPEG
// candidate ("...BitmapToJPEG") is 3 bytes shorter than the PNG one ("...BitmapFileToPNG").
TEST_F(FindOptimalFormatTest, FourCandidatesThenAFreshConversionIntoTheSmallerKind) {
  std::string source = pictures / "photo.png";
  WriteFile(source, SmallBitmap());

  OptimalFormatResult optimal = FindOptimalFormat(source, pictures / "out.bmp", work.name());

  ASSERT_TRUE(optimal.result.ok) << optimal.result.reason;
  EXPECT_EQ(optimal.FinalName, pictures / "out.jpg");
  EXPECT_FALSE(optimal.FinalIsSource);
  std::vector<std::string> outputs;
  for (const StandInCall &call : StandInCalls())
    if (call.function == "PNGFileToBitmap")
      EXPECT_EQ(call.input, source) << "every conversion decodes the source afresh";
    else
      outputs.push_back(call.output);
  EXPECT_EQ(outputs, (std::vector<std::string>{candidate("dest~.jpg"), candidate("dest~.png"),
                                               candidate("dest~.wmf"), pictures / "out.jpg"}));
  EXPECT_EQ(ReadFile(pictures / "out.jpg"), SmallBitmap() + "PNGFileToBitmapBitmapToJPEG");
  for (const char *name : {"temp~.bmp", "dest~.bmp", "dest~.jpg", "dest~.png", "dest~.wmf"})
    EXPECT_TRUE(PathExists(work / name)) << name;
}

TEST_F(FindOptimalFormatTest, FinalNameThatIsTheSourceLeavesTheSourceAsItIs) {
  std::string source = pictures / "photo.jpg";
  WriteFile(source, SmallBitmap());

  OptimalFormatResult optimal = FindOptimalFormat(source, source, work.name());

  EXPECT_TRUE(optimal.result.ok);
  EXPECT_TRUE(optimal.FinalIsSource);
  EXPECT_EQ(optimal.FinalName, source);
  EXPECT_EQ(ReadFile(source), SmallBitmap());
  EXPECT_EQ(StandInCalls().size(), 7u) << "four candidates, and no final conversion";
}

struct FailedCandidateCase {
  const char *failing;   // the encoder that cannot make its candidate
  const char *extension; // of the file the search writes
};

void PrintTo(const FailedCandidateCase &c, std::ostream *out) { *out << c.failing; }

class FailedCandidateTest : public FindOptimalFormatTest, public testing::WithParamInterface<FailedCandidateCase> {};

// A candidate that cannot be made, as JPEG cannot for a picture wider than 65500 pixels, loses the
// comparison; the search used to choose it anyway and fail. An older, larger candidate left by an earlier
// search takes no part.
TEST_P(FailedCandidateTest, CandidateThatCannotBeMadeLosesAndTheOtherKindIsWritten) {
  std::string source = pictures / "wide.bmp";
  WriteFile(source, SmallBitmap());
  WriteFile(candidate("dest~.png"), std::string(1000, 'x'));
  WriteFile(candidate("dest~.jpg"), std::string(1000, 'x'));
  MakeStandInFail(GetParam().failing, "too wide");

  OptimalFormatResult optimal = FindOptimalFormat(source, pictures / "wide.bmp", work.name());

  ASSERT_TRUE(optimal.result.ok) << optimal.result.reason;
  EXPECT_EQ(optimal.FinalName, pictures / (std::string("wide") + GetParam().extension));
  EXPECT_TRUE(PathExists(optimal.FinalName));
}

INSTANTIATE_TEST_SUITE_P(Encoders, FailedCandidateTest,
                         testing::Values(FailedCandidateCase{"BitmapToJPEG", ".png"},
                                         FailedCandidateCase{"BitmapFileToPNG", ".jpg"}));

TEST_F(FindOptimalFormatTest, NoCandidateMadeReportsTheFailureOfTheFinalConversion) {
  std::string source = pictures / "photo.bmp";
  WriteFile(source, SmallBitmap());
  MakeStandInFail("BitmapToJPEG", "disk full");
  MakeStandInFail("BitmapFileToPNG", "disk full");

  OptimalFormatResult optimal = FindOptimalFormat(source, pictures / "photo.bmp", work.name());

  EXPECT_EQ(optimal.FinalName, pictures / "photo.jpg");
  EXPECT_FALSE(optimal.result.ok);
  EXPECT_EQ(optimal.result.reason, "disk full");
  EXPECT_FALSE(PathExists(candidate("dest~.png")));
  EXPECT_FALSE(PathExists(candidate("dest~.jpg")));
}

} // namespace
