// The settings a caller gives the encoders for the files the calling thread writes.
#include "Pictures.h"
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

namespace {

class EncoderSettingsTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(JPEGToBitmap((TestDataFolder() + "jpeg/hopper.jpg").c_str(), photo.c_str()), PXCODEC_OK);
  }
  void TearDown() override {
    PxCodecSetJpegQuality(90);
    PxCodecSetPngEffort(0);
  }

  uintmax_t encodedSize(int (*encode)(const char *, const char *), const std::string &output) {
    EXPECT_EQ(encode(photo.c_str(), output.c_str()), PXCODEC_OK) << PxCodecLastError();
    return std::filesystem::file_size(output);
  }

  TemporaryFolder folder;
  std::string photo = folder / "photo.bmp";
};

TEST_F(EncoderSettingsTest, JpegQualityTradesBytesForFidelityOnTheCallingThreadOnly) {
  uintmax_t standard = encodedSize(BitmapToJPEG, folder / "standard.jpg");
  std::thread other([] { PxCodecSetJpegQuality(10); });
  other.join();
  EXPECT_EQ(encodedSize(BitmapToJPEG, folder / "unchanged.jpg"), standard);
  // 90 is the default.
  PxCodecSetJpegQuality(90);
  encodedSize(BitmapToJPEG, folder / "ninety.jpg");
  EXPECT_EQ(ReadFile(folder / "ninety.jpg"), ReadFile(folder / "standard.jpg"));
  uintmax_t previous = 0;
  for (int quality : {-5, 20, 50, 90, 100}) {
    PxCodecSetJpegQuality(quality);
    uintmax_t size = encodedSize(BitmapToJPEG, folder / "q.jpg");
    EXPECT_GT(size, previous) << "quality " << quality;
    previous = size;
  }
}

TEST_F(EncoderSettingsTest, PngEffortChangesTheSizeNeverThePixels) {
  TestPicture expected = LoadWithQt(photo);
  std::map<unsigned, uintmax_t> sizes;
  for (unsigned effort : {1u, 0u, 12u, 99u}) {
    PxCodecSetPngEffort(effort);
    std::string png = folder / ("effort-" + std::to_string(effort) + ".png");
    sizes[effort] = encodedSize(BitmapFileToPNG, png);
    EXPECT_EQ(LoadWithQt(png).pixels, expected.pixels) << "effort " << effort;
  }
  EXPECT_LT(sizes[12], sizes[0]);
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_EQ(sizes[99], sizes[12]);
}

} // namespace
