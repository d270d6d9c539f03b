// The bitmap reader on a few files of BMP Suite kept with the tests: each reads as Qt reads it, or as
// another file that holds the same picture in a simpler form.
#include "BitmapPictures.h"
#include "BitmapReader.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

using pxcodec::PixelLayout;

struct SuiteCase {
  const char *file;
  const char *sameAs; // "" = the file itself as Qt reads it
  PixelLayout layout;
};

void PrintTo(const SuiteCase &c, std::ostream *out) { *out << c.file; }

std::string DataFile(const std::string &name) { return TestDataFolder() + "bmp/" + name; }

class BitmapSuiteFilesTest : public testing::TestWithParam<SuiteCase> {};

TEST_P(BitmapSuiteFilesTest, ReadsTheSamePictureAsItsEquivalent) {
  const SuiteCase &c = GetParam();
  EXPECT_EQ(pxcodec::BitmapReader(DataFile(c.file).c_str(), {}).format().layout, c.layout);
  TestPicture expected = LoadWithQt(DataFile(*c.sameAs ? c.sameAs : c.file));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(FirstDifference(ReadWithBitmapReader(DataFile(c.file)), expected), "");
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, BitmapSuiteFilesTest,
                         testing::Values(SuiteCase{"pal1.bmp", "", PixelLayout::Indexed8},
                                         SuiteCase{"pal4.bmp", "", PixelLayout::Indexed8},
                                         SuiteCase{"pal4rle.bmp", "pal4.bmp", PixelLayout::Indexed8},
                                         SuiteCase{"pal8.bmp", "", PixelLayout::Indexed8},
                                         SuiteCase{"pal8os2.bmp", "pal8.bmp", PixelLayout::Indexed8},
                                         SuiteCase{"pal8os2v2-16.bmp", "pal8.bmp", PixelLayout::Indexed8},
                                         SuiteCase{"pal8topdown.bmp", "pal8.bmp", PixelLayout::Indexed8},
                                         SuiteCase{"pal8rle.bmp", "pal8.bmp", PixelLayout::Indexed8},
                                         SuiteCase{"pal8w125.bmp", "", PixelLayout::Indexed8},
                                         SuiteCase{"rgb24.bmp", "", PixelLayout::Rgb24},
                                         SuiteCase{"rgb24rle24.bmp", "pal8.bmp", PixelLayout::Rgb24},
                                         SuiteCase{"rgb32bf.bmp", "rgb24.bmp", PixelLayout::Rgb24},
                                         SuiteCase{"rgb32fakealpha.bmp", "rgb24.bmp", PixelLayout::Rgb24},
                                         SuiteCase{"rgba32-1.bmp", "", PixelLayout::Rgba32}));

TEST(BitmapSuiteFilesTest, PixelsThatRunLengthCodesSkipAreTransparent) {
  pxcodec::BitmapReader reader(DataFile("pal8rletrns.bmp").c_str(), {});
  EXPECT_EQ(reader.format().layout, PixelLayout::Rgba32);
  TestPicture holes = ReadWithBitmapReader(DataFile("pal8rletrns.bmp"));
  TestPicture whole = LoadWithQt(DataFile("pal8.bmp"));
  ASSERT_EQ(holes.pixels.size(), whole.pixels.size());
  size_t transparent = 0;
  for (size_t i = 0; i < holes.pixels.size(); ++i) {
    if (holes.pixels[i] == 0)
      ++transparent;
    else
      ASSERT_EQ(holes.pixels[i], whole.pixels[i]) << "pixel " << i;
  }
  EXPECT_GT(transparent, 0u);
  EXPECT_LT(transparent, holes.pixels.size() / 4);
}

} // namespace
