// The bitmap writer's files, read back by the codec's reader and by Qt: every layout, widths that need
// each amount of row padding, rows handed over in any order, and pictures larger than its blocks.
#include "BitmapPictures.h"
#include "BitmapReader.h"
#include "BitmapWriter.h"
#include "CodecError.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using pxcodec::PictureFormat;
using pxcodec::PixelLayout;

enum class RowOrder { TopDown, BottomUp, Shuffled };

struct WriterCase {
  PixelLayout layout;
  uint32_t width;
  uint32_t height;
  RowOrder order;
};

void PrintTo(const WriterCase &c, std::ostream *out) {
  *out << static_cast<int>(c.layout) << " " << c.width << "x" << c.height << " order " << static_cast<int>(c.order);
}

constexpr int kPaletteSize = 7;

PictureFormat FormatOf(const WriterCase &c) {
  PictureFormat format;
  format.width = c.width;
  format.height = c.height;
  format.layout = c.layout;
  format.pixelsPerMetreX = 3780;
  format.pixelsPerMetreY = 2835;
  if (c.layout == PixelLayout::Indexed8)
    for (int i = 0; i < kPaletteSize; ++i)
      format.palette.push_back({static_cast<uint8_t>(i * 30), static_cast<uint8_t>(255 - i * 20), static_cast<uint8_t>(i * i)});
  return format;
}

// Row y of a picture in which every channel varies, alpha included (from fully transparent to opaque).
std::vector<uint8_t> RowOf(const PictureFormat &format, uint32_t y) {
  std::vector<uint8_t> row(format.rowBytes());
  for (uint32_t x = 0; x < format.width; ++x) {
    uint8_t *pixel = row.data() + x * format.bytesPerPixel();
    if (format.layout == PixelLayout::Indexed8) {
      pixel[0] = static_cast<uint8_t>((x + 2 * y) % kPaletteSize);
      continue;
    }
    pixel[0] = static_cast<uint8_t>(x * 40 + y);
    pixel[1] = static_cast<uint8_t>(y * 50 + x);
    pixel[2] = static_cast<uint8_t>(x ^ y);
    if (format.layout == PixelLayout::Rgba32)
      pixel[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : 128);
  }
  return row;
}

uint32_t Argb(const PictureFormat &format, const uint8_t *pixel) {
  if (format.layout == PixelLayout::Indexed8) {
    const pxcodec::Rgba &colour = format.palette[pixel[0]];
    return 0xFF000000u | uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
  }
  uint32_t alpha = format.layout == PixelLayout::Rgba32 ? pixel[3] : 255;
  return alpha << 24 | uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
}

TestPicture PictureFrom(const PictureFormat &format) {
  TestPicture picture{static_cast<int>(format.width), static_cast<int>(format.height), {}};
  for (uint32_t y = 0; y < format.height; ++y) {
    std::vector<uint8_t> row = RowOf(format, y);
    for (uint32_t x = 0; x < format.width; ++x)
      picture.pixels.push_back(Argb(format, row.data() + x * format.bytesPerPixel()));
  }
  return picture;
}

std::vector<uint32_t> RowsInOrder(uint32_t height, RowOrder order) {
  std::vector<uint32_t> rows(height);
  std::iota(rows.begin(), rows.end(), 0);
  if (order == RowOrder::BottomUp)
    std::reverse(rows.begin(), rows.end());
  if (order == RowOrder::Shuffled)
    std::shuffle(rows.begin(), rows.end(), std::mt19937(height));
  return rows;
}

class BitmapWriterTest : public testing::TestWithParam<WriterCase> {
protected:
  void SetUp() override {
    format = FormatOf(GetParam());
    pxcodec::BitmapWriter writer(file.c_str(), format);
    for (uint32_t y : RowsInOrder(format.height, GetParam().order))
      writer.writeRow(y, RowOf(format, y).data());
    writer.commit();
  }

  TemporaryFolder folder;
  std::string file = folder / "written.bmp";
  PictureFormat format;
};

TEST_P(BitmapWriterTest, TheReaderGetsBackTheFormatAndEveryRow) {
  pxcodec::BitmapReader reader(file.c_str(), {});
  const PictureFormat &read = reader.format();
  EXPECT_EQ(read.width, format.width);
  EXPECT_EQ(read.height, format.height);
  EXPECT_EQ(read.layout, format.layout);
  EXPECT_EQ(read.palette, format.palette);
  EXPECT_EQ(read.pixelsPerMetreX, format.pixelsPerMetreX);
  EXPECT_EQ(read.pixelsPerMetreY, format.pixelsPerMetreY);
  std::vector<uint8_t> row(read.rowBytes());
  for (uint32_t y = 0; y < format.height; ++y) {
    reader.readRow(row.data());
    ASSERT_EQ(row, RowOf(format, y)) << "row " << y;
  }
}

TEST_P(BitmapWriterTest, QtReadsTheSamePicture) {
  TestPicture read = LoadWithQt(file);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(FirstDifference(WithoutHiddenColours(read), WithoutHiddenColours(PictureFrom(format))), "");
}

std::vector<WriterCase> SmallPictures() {
  std::vector<WriterCase> cases;
  for (PixelLayout layout : {PixelLayout::Indexed8, PixelLayout::Rgb24, PixelLayout::Rgba32})
    for (uint32_t width : {1u, 2u, 3u, 5u, 127u})
      for (RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp, RowOrder::Shuffled})
        cases.push_back({layout, width, 5, order});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SmallPictures, BitmapWriterTest, testing::ValuesIn(SmallPictures()));

// About 2 MiB: the writer's blocks fill and flush more than once.
INSTANTIATE_TEST_SUITE_P(LargePictures, BitmapWriterTest,
                         testing::Values(WriterCase{PixelLayout::Rgb24, 1001, 700, RowOrder::TopDown},
                                         WriterCase{PixelLayout::Rgb24, 1001, 700, RowOrder::BottomUp},
                                         WriterCase{PixelLayout::Rgba32, 601, 900, RowOrder::Shuffled},
                                         WriterCase{PixelLayout::Indexed8, 2047, 1100, RowOrder::TopDown}));

// A decoder that hands over too few rows, or a row outside the picture, must not publish a bitmap with
// holes in it: the writer used to commit such a file, with the missing rows left black.
TEST(BitmapWriterFaultTest, PublishesNothingUnlessEveryRowCameInside) {
  TemporaryFolder folder;
  PictureFormat format = FormatOf({PixelLayout::Rgb24, 3, 4, RowOrder::TopDown});
  std::string file = folder / "holes.bmp";
  {
    pxcodec::BitmapWriter writer(file.c_str(), format);
    for (uint32_t y : {0u, 1u, 3u})
      writer.writeRow(y, RowOf(format, y).data());
    EXPECT_THROW(writer.writeRow(4, RowOf(format, 0).data()), pxcodec::CodecError);
    EXPECT_THROW(writer.commit(), pxcodec::CodecError);
  }
  EXPECT_FALSE(PathExists(file));
}

} // namespace
