// The bitmap reader on pictures larger than the blocks it reads them in.
#include "BitmapFixtures.h"
#include "BitmapPictures.h"
#include "BitmapReader.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using pxcodec::PixelLayout;

constexpr int kWidth = 1001; // rows of 3003 bytes, padded to 3004
constexpr int kHeight = 700; // about 2 MiB in all

uint8_t Channel(int x, int y, int channel) {
  switch (channel) {
  case 0: return static_cast<uint8_t>(x * 3 + y);
  case 1: return static_cast<uint8_t>(y * 5 + x);
  default: return static_cast<uint8_t>(x ^ y);
  }
}

// A patterned picture; the alpha of the bottom-right pixel, when given, is the only one not full.
BitmapFixture PatternFixture(bool topDown, int bottomRightAlpha = -1) {
  bool alpha = bottomRightAlpha >= 0;
  std::vector<std::string> rows;
  for (int y = 0; y < kHeight; ++y) {
    std::string row;
    for (int x = 0; x < kWidth; ++x) {
      row += {static_cast<char>(Channel(x, y, 2)), static_cast<char>(Channel(x, y, 1)),
              static_cast<char>(Channel(x, y, 0))};
      if (alpha)
        row += static_cast<char>(x == kWidth - 1 && y == kHeight - 1 ? bottomRightAlpha : 255);
    }
    rows.push_back(row);
  }
  BitmapFixture f;
  f.width = kWidth;
  f.height = topDown ? -kHeight : kHeight;
  if (alpha) {
    f.headerBytes = 124;
    f.bitsPerPixel = 32;
    f.compression = 3;
    f.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  }
  f.pixels = StoredRows(rows, topDown);
  return f;
}

void ExpectPattern(pxcodec::BitmapReader &reader) {
  size_t step = reader.format().bytesPerPixel();
  std::vector<uint8_t> row(reader.format().rowBytes());
  for (int y = 0; y < kHeight; ++y) {
    reader.readRow(row.data());
    for (int x = 0; x < kWidth; ++x)
      for (int channel = 0; channel < 3; ++channel)
        ASSERT_EQ(row[x * step + channel], Channel(x, y, channel)) << "pixel " << x << "," << y;
  }
}

class BitmapStreamingTest : public testing::TestWithParam<bool> {
protected:
  TemporaryFolder folder;
};

TEST_P(BitmapStreamingTest, RowsComeTopToBottomAcrossBlocksAndAgainAfterRewind) {
  std::string file = PatternFixture(GetParam()).writeTo(folder / "large.bmp");
  pxcodec::BitmapReader reader(file.c_str(), {});
  ExpectPattern(reader);
  reader.rewind();
  ExpectPattern(reader);
}

TEST_P(BitmapStreamingTest, AlphaFoundInTheLastRowStillGivesRowsFromTheTop) {
  std::string file = PatternFixture(GetParam(), 0x40).writeTo(folder / "alpha.bmp");
  pxcodec::BitmapReader reader(file.c_str(), {});
  ASSERT_EQ(reader.format().layout, PixelLayout::Rgba32);
  ExpectPattern(reader);
}

INSTANTIATE_TEST_SUITE_P(Orders, BitmapStreamingTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "TopDown" : "BottomUp"; });

TEST(BitmapShrinkingFileTest, FailsAsTruncatedWhenTheRowsAreGone) {
  TemporaryFolder folder;
  std::string file = PatternFixture(false).writeTo(folder / "shrinking.bmp");
  pxcodec::BitmapReader reader(file.c_str(), {});
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  EXPECT_EQ(StatusOfNextRow(reader), PXCODEC_ERROR_TRUNCATED) << "the top row is at the end of the file";
}

} // namespace
