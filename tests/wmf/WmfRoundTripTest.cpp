// BMP -> WMF -> BMP gives back the same pixels for palette, opaque and alpha pictures. A fully
// transparent pixel keeps its alpha of 0 and comes back white, the colour the metafile stores for
// readers that ignore alpha.
#include "BitmapReader.h"
#include "BitmapWriter.h"
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

namespace {

using pxcodec::PictureFormat;
using pxcodec::PixelLayout;
using pxcodec::Rgba;

PictureFormat FormatOf(uint32_t width, uint32_t height, PixelLayout layout) {
  PictureFormat format;
  format.width = width;
  format.height = height;
  format.layout = layout;
  if (layout == PixelLayout::Indexed8)
    for (int i = 0; i < 37; ++i)
      format.palette.push_back(Rgba{uint8_t(i * 7), uint8_t(255 - i * 5), uint8_t(i * 3 + 1), 255});
  return format;
}

// Every pixel differs from its neighbours, and alpha runs through 0, partial values and 255.
std::vector<uint8_t> RowOf(const PictureFormat &format, uint32_t y) {
  std::vector<uint8_t> row(format.rowBytes());
  for (size_t i = 0; i < row.size(); ++i)
    row[i] = format.layout == PixelLayout::Indexed8 ? uint8_t((i + y) % format.palette.size()) : uint8_t(i * 31 + y * 17);
  if (format.layout == PixelLayout::Rgba32)
    for (size_t x = 0; x < format.width; ++x)
      row[4 * x + 3] = x == 0 ? 0 : x == 1 ? 255 : uint8_t(x * 23 + y * 7);
  return row;
}

void WriteBitmap(const std::string &name, const PictureFormat &format) {
  pxcodec::BitmapWriter writer(name.c_str(), format);
  for (uint32_t y = 0; y < format.height; ++y)
    writer.writeRow(y, RowOf(format, y).data());
  writer.commit();
}

std::vector<Rgba> PixelsOf(const std::string &name, PictureFormat &format) {
  pxcodec::BitmapReader reader(name.c_str(), {});
  format = reader.format();
  std::vector<Rgba> pixels;
  std::vector<uint8_t> row(format.rowBytes());
  for (uint32_t y = 0; y < format.height; ++y) {
    reader.readRow(row.data());
    for (uint32_t x = 0; x < format.width; ++x) {
      const uint8_t *p = row.data() + x * format.bytesPerPixel();
      if (format.layout == PixelLayout::Indexed8)
        pixels.push_back(format.palette.at(*p));
      else
        pixels.push_back(Rgba{p[0], p[1], p[2], format.layout == PixelLayout::Rgba32 ? p[3] : uint8_t(255)});
    }
  }
  return pixels;
}

class RoundTrip : public testing::TestWithParam<PixelLayout> {};

TEST_P(RoundTrip, BitmapThroughMetafileKeepsEveryPixel) {
  TemporaryFolder folder;
  PictureFormat source = FormatOf(13, 7, GetParam());
  WriteBitmap(folder / "in.bmp", source);
  ASSERT_EQ(BitmapToWMF((folder / "in.bmp").c_str(), (folder / "picture.wmf").c_str()), 0) << PxCodecLastError();
  ASSERT_EQ(WMFToBitmap((folder / "picture.wmf").c_str(), (folder / "out.bmp").c_str()), 0) << PxCodecLastError();
  PictureFormat before, after;
  std::vector<Rgba> original = PixelsOf(folder / "in.bmp", before);
  std::vector<Rgba> played = PixelsOf(folder / "out.bmp", after);
  EXPECT_EQ(after.layout, before.layout);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
  ASSERT_EQ(played.size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) {
    Rgba expected = original[i].a == 0 ? Rgba{255, 255, 255, 0} : original[i];
    ASSERT_EQ(played[i], expected) << "pixel " << i % 13 << "," << i / 13;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RoundTrip, testing::Values(PixelLayout::Indexed8, PixelLayout::Rgb24, PixelLayout::Rgba32));

TEST(BitmapToWmf, WritesAPlaceableMetafileOfOneUnitAPixel) {
  TemporaryFolder folder;
  WriteBitmap(folder / "in.bmp", FormatOf(300, 2, PixelLayout::Rgb24));
  ASSERT_EQ(BitmapToWMF((folder / "in.bmp").c_str(), (folder / "out.wmf").c_str()), 0) << PxCodecLastError();
  std::string file = ReadFile(folder / "out.wmf");
  auto word = [&](size_t at) { return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8); };
  EXPECT_EQ(word(0) | uint32_t(word(2)) << 16, 0x9AC6CDD7u);
  EXPECT_EQ(word(10), 300);
  EXPECT_EQ(word(12), 2);
  EXPECT_EQ(word(14), 96);
  uint16_t checksum = 0;
  for (size_t i = 0; i < 10; ++i)
    checksum ^= word(2 * i);
  EXPECT_EQ(word(20), checksum);
  uint32_t fileWords = word(28) | uint32_t(word(30)) << 16;
  EXPECT_EQ(fileWords * 2 + 22, file.size());
  EXPECT_EQ(file.substr(file.size() - 6), std::string("\3\0\0\0\0\0", 6)) << "ends with the EOF record";
}

TEST(BitmapToWmf, PictureWiderThanMetafileCoordinatesIsOverTheLimit) {
  TemporaryFolder folder;
  WriteBitmap(folder / "in.bmp", FormatOf(32768, 1, PixelLayout::Indexed8));
  EXPECT_EQ(BitmapToWMF((folder / "in.bmp").c_str(), (folder / "out.wmf").c_str()), PXCODEC_ERROR_LIMIT);
  EXPECT_FALSE(PathExists(folder / "out.wmf"));
}

} // namespace
