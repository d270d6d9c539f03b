// The engine on the real codec library: pictures converted end to end as the window and the
// command-line converter convert them.
#include "ConvertImageFile.h"
#include "FindOptimalFormat.h"
#include "Pictures.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class RealConversionTest : public testing::Test {
protected:
  ConversionResult convert(const std::string &source, const std::string &dest) {
    return ConvertImageFile(source, dest, work.name());
  }
  TemporaryFolder work;
  TemporaryFolder out;
};

TEST_F(RealConversionTest, BitmapToBitmapIsAByteForByteCopy) {
  std::string source = TestDataFolder() + "bmp/pal8rle.bmp";
  ConversionResult result = convert(source, out / "copy.bmp");
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(ReadFile(out / "copy.bmp"), ReadFile(source));
}

TEST_F(RealConversionTest, PngBecomesABitmapThatAnotherDecoderReadsAsTheSamePixels) {
  for (const char *name : {"png/basn3p04.png", "png/basn2c16.png", "png/basi6a08.png", "png/tbrn2c08.png"}) {
    std::string source = TestDataFolder() + name;
    std::string bitmap = out / (fs::path(name).stem().string() + ".bmp");
    ConversionResult result = convert(source, bitmap);
    ASSERT_TRUE(result.ok) << name << ": " << result.reason;
    TestPicture expected = LoadWithQt(source), actual = LoadWithQt(bitmap);
    ASSERT_FALSE(actual.empty()) << name;
    // Qt rounds 16-bit samples down where the codec rounds to nearest: allow one step there.
    EXPECT_GT(Psnr(expected, actual), 45) << name << ": " << FirstDifference(expected, actual);
  }
}

TEST_F(RealConversionTest, EveryKindConvertsIntoEveryKind) {
  const std::string sources[] = {TestDataFolder() + "bmp/rgb24.bmp", TestDataFolder() + "jpeg/hopper.jpg",
                                 TestDataFolder() + "png/basn2c16.png"};
  for (const std::string &source : sources) {
    // Each source also becomes a metafile, so that the metafile decoder takes its turn as a source.
    std::string metafile = out / (fs::path(source).stem().string() + "-source.wmf");
    ASSERT_TRUE(convert(source, metafile).ok) << source;
    for (const std::string &from : {source, metafile})
      for (const char *kind : {".bmp", ".jpg", ".png", ".wmf"}) {
        std::string dest = out / (fs::path(from).stem().string() + "-out" + kind);
        ConversionResult result = convert(from, dest);
        ASSERT_TRUE(result.ok) << from << " to " << kind << ": " << result.reason;
        // The PNG's gamma is applied where the destination cannot carry it, so the pictures are
        // compared as a colour-managed viewer shows them; a bitmap copied from the first stage keeps
        // the samples as stored.
        bool copied = std::string(kind) == ".bmp" && from == source;
        TestPicture original = copied ? LoadWithQt(source) : LoadInSrgbWithQt(source);
        TestPicture converted = LoadInSrgbWithQt(dest);
        if (std::string(kind) != ".wmf") {
          ASSERT_FALSE(converted.empty()) << dest;
          EXPECT_EQ(converted.width, original.width) << dest;
          EXPECT_EQ(converted.height, original.height) << dest;
          EXPECT_GT(Psnr(original, converted), 30) << dest;
        }
      }
  }
}

TEST_F(RealConversionTest, DamagedSourceFailsWithTheDecodersReasonAndWritesNothing) {
  ConversionResult result = convert(TestDataFolder() + "jpeg/truncated_jpeg.jpg", out / "out.png");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.reason.find("truncated JPEG data"), std::string::npos) << result.reason;
  EXPECT_TRUE(fs::is_empty(out.name()));
}

TEST_F(RealConversionTest, OptimalSearchWritesThePngOfAScreenLikePictureAndTheJpegOfAPhoto) {
  OptimalFormatResult flat = FindOptimalFormat(TestDataFolder() + "png/basn3p04.png", out / "flat.bmp", work.name());
  ASSERT_TRUE(flat.result.ok) << flat.result.reason;
  EXPECT_EQ(flat.FinalName, out / "flat.png");
  OptimalFormatResult photo = FindOptimalFormat(TestDataFolder() + "jpeg/hopper.jpg", out / "photo.bmp", work.name());
  ASSERT_TRUE(photo.result.ok) << photo.result.reason;
  EXPECT_EQ(photo.FinalName, out / "photo.jpg");
  EXPECT_EQ(FileSizeOf(photo.FinalName), FileSizeOf(work / "dest~.jpg")) << "the final file is made as the candidate was";
}

TEST_F(RealConversionTest, OptimalSearchOfAPictureTooWideForJpegWritesThePng) {
  // JPEG holds at most 65500 pixels a row; the search used to choose the JPEG it could not make and fail.
  QImage wide(65501, 2, QImage::Format_RGB888);
  wide.fill(Qt::darkCyan);
  ASSERT_TRUE(wide.save(QString::fromStdString(out / "wide.bmp"), "BMP"));
  OptimalFormatResult optimal = FindOptimalFormat(out / "wide.bmp", out / "wide.bmp", work.name());
  ASSERT_TRUE(optimal.result.ok) << optimal.result.reason;
  EXPECT_EQ(optimal.FinalName, out / "wide.png");
  EXPECT_EQ(LoadWithQt(optimal.FinalName).width, 65501);
}

} // namespace
