// Every BMP of the shared corpus, read with the bitmap reader: good and questionable files against the
// reference renderings their authors published (or against Qt's reading where they published none), bad
// files for the status they must fail with. Skipped when the corpus is absent.
#include "BitmapPictures.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>

namespace {

constexpr double kEqual = std::numeric_limits<double>::infinity();

struct CorpusCase {
  const char *file;           // below the corpus' bmp/ folder
  PxCodecStatus status;       // PXCODEC_OK: the whole picture reads
  const char *reference = ""; // below bmp/ too; "" = the file itself as Qt reads it
  double minimumPsnr = kEqual; // kEqual: every pixel equal, alpha included
};

void PrintTo(const CorpusCase &c, std::ostream *out) { *out << c.file; }

const CorpusCase kCases[] = {
    // Good files: the reference rendering exactly.
    {"bmpsuite/g/pal1.bmp", PXCODEC_OK, "bmpsuite/html/pal1.png"},
    {"bmpsuite/g/pal1bg.bmp", PXCODEC_OK, "bmpsuite/html/pal1bg.png"},
    {"bmpsuite/g/pal1wb.bmp", PXCODEC_OK, "bmpsuite/html/pal1.png"},
    {"bmpsuite/g/pal4.bmp", PXCODEC_OK, "bmpsuite/html/pal4.png"},
    {"bmpsuite/g/pal4gs.bmp", PXCODEC_OK, "bmpsuite/html/pal4gs.png"},
    {"bmpsuite/g/pal4rle.bmp", PXCODEC_OK, "bmpsuite/html/pal4.png"},
    {"bmpsuite/g/pal8-0.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8gs.bmp", PXCODEC_OK, "bmpsuite/html/pal8gs.png"},
    // Pixels as stored, not stretched to square (the "-v" rendering is a viewer's).
    {"bmpsuite/g/pal8nonsquare.bmp", PXCODEC_OK, "bmpsuite/html/pal8nonsquare-e.png"},
    {"bmpsuite/g/pal8os2.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8rle.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8topdown.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8v4.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8v5.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/g/pal8w124.bmp", PXCODEC_OK, "bmpsuite/html/pal8w124.png"},
    {"bmpsuite/g/pal8w125.bmp", PXCODEC_OK, "bmpsuite/html/pal8w125.png"},
    {"bmpsuite/g/pal8w126.bmp", PXCODEC_OK, "bmpsuite/html/pal8w126.png"},
    {"bmpsuite/g/rgb16-565.bmp", PXCODEC_OK, "bmpsuite/html/rgb16-565.png"},
    {"bmpsuite/g/rgb16-565pal.bmp", PXCODEC_OK, "bmpsuite/html/rgb16-565.png"},
    {"bmpsuite/g/rgb16.bmp", PXCODEC_OK, "bmpsuite/html/rgb16.png"},
    {"bmpsuite/g/rgb16bfdef.bmp", PXCODEC_OK, "bmpsuite/html/rgb16.png"},
    {"bmpsuite/g/rgb24.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/g/rgb24pal.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/g/rgb32.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/g/rgb32bf.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/g/rgb32bfdef.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},

    // Questionable files: the reference rendering, or a clean failure for what is not supported.
    {"bmpsuite/q/pal1huffmsb.bmp", PXCODEC_ERROR_UNSUPPORTED},
    {"bmpsuite/q/pal1p1.bmp", PXCODEC_OK, "bmpsuite/html/pal1p1.png"},
    {"bmpsuite/q/pal2.bmp", PXCODEC_OK, "bmpsuite/html/pal2.png"},
    {"bmpsuite/q/pal2color.bmp", PXCODEC_OK, "bmpsuite/html/pal2color.png"},
    {"bmpsuite/q/pal4rlecut.bmp", PXCODEC_OK, "bmpsuite/html/pal4rlecut.png"},
    {"bmpsuite/q/pal4rletrns.bmp", PXCODEC_OK, "bmpsuite/html/pal4rletrns.png"},
    {"bmpsuite/q/pal8offs.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2-hs.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2-sz.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2sp.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2v2-16.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2v2-40sz.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2v2-sz.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8os2v2.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8oversizepal.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    {"bmpsuite/q/pal8rlecut.bmp", PXCODEC_OK, "bmpsuite/html/pal8rlecut.png"},
    {"bmpsuite/q/pal8rletrns.bmp", PXCODEC_OK, "bmpsuite/html/pal8rletrns.png"},
    {"bmpsuite/q/rgb16-231.bmp", PXCODEC_OK, "bmpsuite/html/rgb16-231.png"},
    {"bmpsuite/q/rgb16-3103.bmp", PXCODEC_OK, "bmpsuite/html/rgb16-3103.png"},
    {"bmpsuite/q/rgb16faketrns.bmp", PXCODEC_OK, "bmpsuite/html/rgb16.png"},
    {"bmpsuite/q/rgb24jpeg.bmp", PXCODEC_ERROR_UNSUPPORTED},
    {"bmpsuite/q/rgb24largepal.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb24lprof.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb24png.bmp", PXCODEC_ERROR_UNSUPPORTED},
    {"bmpsuite/q/rgb24prof.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    // Colour profiles are not applied: the pixels stay as stored, red and green swapped.
    {"bmpsuite/q/rgb24prof2.bmp", PXCODEC_OK},
    {"bmpsuite/q/rgb24rle24.bmp", PXCODEC_OK, "bmpsuite/html/pal8.png"},
    // The reference is the 8-bit picture; rounding the 11-bit channels gives a few values one higher.
    {"bmpsuite/q/rgb32-111110.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png", 50},
    {"bmpsuite/q/rgb32-7187.bmp", PXCODEC_OK, "bmpsuite/html/rgb32-7187.png"},
    {"bmpsuite/q/rgb32-xbgr.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb32fakealpha.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgb32h52.bmp", PXCODEC_OK, "bmpsuite/html/rgb24.png"},
    {"bmpsuite/q/rgba16-1924.bmp", PXCODEC_OK, "bmpsuite/html/rgba16-1924.png"},
    {"bmpsuite/q/rgba16-4444.bmp", PXCODEC_OK, "bmpsuite/html/rgba16-4444.png"},
    {"bmpsuite/q/rgba16-5551.bmp", PXCODEC_OK, "bmpsuite/html/rgba16-5551.png"},
    {"bmpsuite/q/rgba32-1.bmp", PXCODEC_OK, "bmpsuite/html/rgba32.png"},
    {"bmpsuite/q/rgba32-1010102.bmp", PXCODEC_OK, "bmpsuite/html/rgba32-1010102.png"},
    {"bmpsuite/q/rgba32-2.bmp", PXCODEC_OK, "bmpsuite/html/rgba32.png"},
    {"bmpsuite/q/rgba32-61754.bmp", PXCODEC_OK, "bmpsuite/html/rgba32-61754.png"},
    {"bmpsuite/q/rgba32-81284.bmp", PXCODEC_OK, "bmpsuite/html/rgba32-81284.png"},
    {"bmpsuite/q/rgba32abf.bmp", PXCODEC_OK, "bmpsuite/html/rgba32.png"},
    {"bmpsuite/q/rgba32h56.bmp", PXCODEC_OK, "bmpsuite/html/rgba32.png"},
    {"bmpsuite/q/rgba64.bmp", PXCODEC_ERROR_UNSUPPORTED},
    {"bmpsuite/x/ba-bm.bmp", PXCODEC_ERROR_UNSUPPORTED},
    // Densities far apart, which bmpsuite counts as bad: density is only advice, and is dropped.
    {"bmpsuite/b/baddens1.bmp", PXCODEC_OK, "bmpsuite/html/pal1.png"},
    {"bmpsuite/b/baddens2.bmp", PXCODEC_OK, "bmpsuite/html/pal1.png"},

    // Bad files.
    {"bmpsuite/b/badbitcount.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badbitssize.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badfilesize.bmp", PXCODEC_ERROR_TRUNCATED},
    {"bmpsuite/b/badheadersize.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badpalettesize.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badplanes.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badrle.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badrle4.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badrle4bis.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badrle4ter.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badrlebis.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badrleter.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/badwidth.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/pal8badindex.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/reallybig.bmp", PXCODEC_ERROR_LIMIT},
    {"bmpsuite/b/rgb16-880.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/rletopdown.bmp", PXCODEC_ERROR_MALFORMED},
    {"bmpsuite/b/shortfile.bmp", PXCODEC_ERROR_TRUNCATED},

    // Other decoders' test files, which come without references: Qt's reading of the file itself or of a
    // file holding the same picture. Qt widens 5- and 6-bit channels by shifting, and scales a 1-bit
    // alpha to half, so those files only come close.
    {"image-rs/Core_1_Bit.bmp", PXCODEC_OK},
    {"image-rs/Core_4_Bit.bmp", PXCODEC_OK},
    {"image-rs/Core_8_Bit.bmp", PXCODEC_OK},
    {"image-rs/Info_1_Bit.bmp", PXCODEC_OK},
    {"image-rs/Info_1_Bit_Top_Down.bmp", PXCODEC_OK},
    {"image-rs/Info_4_Bit.bmp", PXCODEC_OK},
    {"image-rs/Info_4_Bit_Top_Down.bmp", PXCODEC_OK},
    {"image-rs/Info_8_Bit.bmp", PXCODEC_OK},
    {"image-rs/Info_8_Bit_Top_Down.bmp", PXCODEC_OK},
    {"image-rs/Info_A8_R8_G8_B8_Top_Down.bmp", PXCODEC_OK},
    {"image-rs/Info_R8_G8_B8.bmp", PXCODEC_OK},
    {"image-rs/Info_R8_G8_B8_Top_Down.bmp", PXCODEC_OK},
    {"image-rs/Info_X1_R5_G5_B5_Top_Down.bmp", PXCODEC_OK, "image-rs/Info_R8_G8_B8.bmp"},
    {"image-rs/V3_A1_R5_G5_B5_Top_Down.bmp", PXCODEC_OK, "image-rs/Info_R8_G8_B8.bmp"},
    {"image-rs/V3_R5_G6_B5.bmp", PXCODEC_OK, "image-rs/Info_R8_G8_B8.bmp"},
    {"image-rs/V3_R5_G6_B5_Top_Down.bmp", PXCODEC_OK, "image-rs/Info_R8_G8_B8.bmp"},
    {"image-rs/V3_X4_R4_G4_B4_Top_Down.bmp", PXCODEC_OK, "image-rs/Info_R8_G8_B8.bmp"},
    {"image-rs/V3_X8_R8_G8_B8_Top_Down.bmp", PXCODEC_OK, "image-rs/Info_R8_G8_B8.bmp"},
    {"image-rs/V4_24_Bit.bmp", PXCODEC_OK},
    {"image-rs/V4_A8_R8_G8_B8.bmp", PXCODEC_OK},
    {"image-rs/V4_R5_G6_B5.bmp", PXCODEC_OK, "", 35},
    {"image-rs/V5_24_Bit.bmp", PXCODEC_OK},
    {"image-rs/V5_A1_R5_G5_B5.bmp", PXCODEC_OK, "", 35},
    // The fourth byte of a BI_RGB pixel is unused, whatever alpha mask a V5 header names (Qt takes it).
    {"image-rs/V5_A8_R8_G8_B8_Rgb.bmp", PXCODEC_OK, "", 100},
    {"image-rs/lenient_V5_A8_R8_G8_B8_Rgb_BadMask.bmp", PXCODEC_OK},
    {"image-rs/lenient_rle_overflow.bmp", PXCODEC_ERROR_MALFORMED},
    {"pillow/hopper.bmp", PXCODEC_OK},
    {"pillow/hopper_rle8_grayscale.bmp", PXCODEC_OK},
    {"pillow/hopper_rle8_row_overflow.bmp", PXCODEC_ERROR_MALFORMED},
    {"pillow/l2rgb_read.bmp", PXCODEC_ERROR_MALFORMED},
    {"pillow/mmap_error.bmp", PXCODEC_ERROR_MALFORMED}, // its pixel offset points at the palette
    // The V5 header declares an alpha mask and every alpha is zero: fully transparent, as Pillow and
    // Qt read it.
    {"pillow/rgb32bf-abgr.bmp", PXCODEC_OK},
    {"pillow/rgb32bf-rgba.bmp", PXCODEC_OK},
};

std::string CorpusBmpFolder() {
  std::string corpus = CorpusFolder();
  return corpus.empty() ? corpus : corpus + "bmp/";
}

class BitmapCorpusTest : public testing::TestWithParam<CorpusCase> {
protected:
  void SetUp() override {
    folder = CorpusBmpFolder();
    if (folder.empty()) {
      GTEST_SKIP() << "the shared corpus is not there";
    }
  }
  std::string folder;
};

TEST_P(BitmapCorpusTest, ReadsAsItsReferenceShowsOrFailsWithItsStatus) {
  const CorpusCase &c = GetParam();
  std::string file = folder + c.file;
  std::string message;
  ASSERT_EQ(StatusOfReading(file, &message), c.status) << message;
  if (c.status != PXCODEC_OK) {
    EXPECT_FALSE(message.empty());
    return;
  }
  TestPicture expected = LoadWithQt(*c.reference ? folder + c.reference : file);
  ASSERT_FALSE(expected.empty()) << "Qt cannot read the reference";
  TestPicture read = ReadWithBitmapReader(file);
  if (c.minimumPsnr == kEqual) {
    EXPECT_EQ(FirstDifference(WithoutHiddenColours(read), WithoutHiddenColours(expected)), "");
  } else {
    EXPECT_GE(Psnr(read, expected), c.minimumPsnr) << FirstDifference(read, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BitmapCorpusTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CorpusCase> &info) {
                           std::string name = info.param.file;
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

TEST(BitmapCorpusListTest, EveryBmpOfTheCorpusHasACase) {
  std::string folder = CorpusBmpFolder();
  if (folder.empty()) {
    GTEST_SKIP() << "the shared corpus is not there";
  }
  std::set<std::string> listed;
  for (const CorpusCase &c : kCases)
    listed.insert(c.file);
  for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".bmp") {
      EXPECT_TRUE(listed.count(std::filesystem::relative(entry.path(), folder).string())) << entry.path();
    }
  }
}

} // namespace
