// The bitmaps inside metafile records, decoded as the player draws them: a DIB reads as the bitmap file
// it would be with a file header, with the checks a file gets, and where real metafiles part from the
// format it reads as the Windows graphics interface draws it.
#include "BitmapFixtures.h"
#include "CodecError.h"
#include "Pictures.h"
#include "TestFiles.h"
#include "WmfDib.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;
constexpr size_t kFileHeaderBytes = 14;

pxcodec::DibBytes BytesOf(const std::string &bytes) {
  return {reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()};
}

pxcodec::DibPicture Decode(const std::string &dib, const QList<QRgb> &logicalPalette = {},
                           bool paletteIndexes = false) {
  return pxcodec::DecodeDib(BytesOf(dib), {}, logicalPalette, paletteIndexes);
}

// The DIB of a bitmap file whose pixels follow its colour table: the file without its file header.
std::string DibOf(const std::string &file) { return file.substr(kFileHeaderBytes); }

std::string DataFile(const std::string &name) { return TestDataFolder() + "bmp/" + name; }

struct SuiteCase {
  const char *file;
  const char *sameAs; // "" = the file itself as Qt reads it
  bool indexed;
};

void PrintTo(const SuiteCase &c, std::ostream *out) { *out << c.file; }

class DibsOfSuiteFiles : public testing::TestWithParam<SuiteCase> {};

TEST_P(DibsOfSuiteFiles, DecodeAsQtReadsTheirFiles) {
  const SuiteCase &c = GetParam();
  pxcodec::DibPicture dib = Decode(DibOf(ReadFile(DataFile(c.file))));
  EXPECT_EQ(dib.image.format() == QImage::Format_Indexed8, c.indexed);
  EXPECT_EQ(FirstDifference(PictureOfImage(dib.image), LoadWithQt(DataFile(*c.sameAs ? c.sameAs : c.file))), "");
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, DibsOfSuiteFiles,
                         testing::Values(SuiteCase{"pal1.bmp", "", true}, SuiteCase{"pal4.bmp", "", true},
                                         SuiteCase{"pal4rle.bmp", "pal4.bmp", true}, SuiteCase{"pal8.bmp", "", true},
                                         SuiteCase{"pal8os2.bmp", "pal8.bmp", true},
                                         SuiteCase{"pal8topdown.bmp", "pal8.bmp", true},
                                         SuiteCase{"pal8rle.bmp", "pal8.bmp", true},
                                         SuiteCase{"pal8w125.bmp", "", true}, SuiteCase{"rgb24.bmp", "", false},
                                         SuiteCase{"rgb32bf.bmp", "rgb24.bmp", false},
                                         SuiteCase{"rgba32-1.bmp", "", false}));

// Windows draws 32-bit pixels without masks opaque whatever their fourth byte; taken as alpha, it
// washed gradients out.
TEST(DibsOfSuiteFiles, TheFourthByteOf32BitPixelsIsNotAlpha) {
  TestPicture dib = PictureOfImage(Decode(DibOf(ReadFile(DataFile("rgb32fakealpha.bmp")))).image);
  TestPicture colours = LoadWithQt(DataFile("rgb24.bmp"));
  EXPECT_EQ(dib.pixels, colours.pixels);
}

TEST(DibsOfSuiteFiles, PixelsThatRunLengthCodesSkipTakeTheFirstColour) {
  std::string file = ReadFile(DataFile("pal8rletrns.bmp"));
  pxcodec::DibPicture dib = Decode(DibOf(file));
  ASSERT_EQ(dib.image.format(), QImage::Format_Indexed8);
  TestPicture drawn = PictureOfImage(dib.image), whole = LoadWithQt(DataFile("pal8.bmp"));
  ASSERT_EQ(drawn.pixels.size(), whole.pixels.size());
  uint32_t first = dib.image.color(0);
  size_t skipped = 0;
  for (size_t i = 0; i < drawn.pixels.size(); ++i)
    if (drawn.pixels[i] != whole.pixels[i]) {
      ASSERT_EQ(drawn.pixels[i], first) << "pixel " << i;
      ++skipped;
    }
  EXPECT_GT(skipped, 0u);
}

struct LeniencyCase {
  const char *name;
  BitmapFixture fixture;
  QList<QRgb> logicalPalette;
  bool paletteIndexes;
  std::vector<uint32_t> pixels; // top to bottom
};

void PrintTo(const LeniencyCase &c, std::ostream *out) { *out << c.name; }

BitmapFixture PaletteIndexes() {
  BitmapFixture f = OneRowFixture(1, 2, {}, Bytes({0b01000000}), 2);
  f.gap = Le16(1) + Le16(0); // the colour table: logical palette entries 1 and 0
  return f;
}

BitmapFixture Rle8(int32_t width, int32_t height, std::string codes) {
  BitmapFixture f;
  f.width = width;
  f.height = height;
  f.bitsPerPixel = 8;
  f.compression = 1;
  f.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  f.coloursUsed = 4;
  f.pixels = std::move(codes);
  return f;
}

BitmapFixture Rgb32(std::vector<uint32_t> pixels) {
  std::string row;
  for (uint32_t pixel : pixels)
    row += Le32(pixel);
  return OneRowFixture(32, static_cast<int32_t>(pixels.size()), {}, row);
}

class MetafileLeniencies : public testing::TestWithParam<LeniencyCase> {};

TEST_P(MetafileLeniencies, DrawAsWindowsDraws) {
  const LeniencyCase &c = GetParam();
  TestPicture picture = PictureOfImage(Decode(DibOf(c.fixture.bytes()), c.logicalPalette, c.paletteIndexes).image);
  EXPECT_EQ(picture.width, c.fixture.width);
  EXPECT_EQ(picture.pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    RealWriters, MetafileLeniencies,
    testing::Values(
        LeniencyCase{"PaletteIndexesNameLogicalColours", PaletteIndexes(), {kRed, kGreen}, true, {kGreen, kRed}},
        LeniencyCase{"TableLeftOutTakesTheLogicalPalette", OneRowFixture(1, 2, {}, Bytes({0b01000000})),
                     {kRed, kGreen}, false, {kRed, kGreen}},
        LeniencyCase{"TableCutShortEndsInBlack", OneRowFixture(8, 3, {0x0000FF, 0xFFFFFF}, Bytes({1, 0, 7})), {}, false,
                     {kWhite, kBlue, kBlack}},
        LeniencyCase{"RunsPastTheRowEndAreCut", Rle8(2, 2, Bytes({3, 1, 0, 0, 1, 2, 0, 1})), {}, false,
                     {kBlue, kRed, kGreen, kGreen}},
        LeniencyCase{"DeltaOffThePictureAndCodesThatStopEarly", Rle8(3, 2, Bytes({1, 3, 0, 2, 5, 0, 2, 1})), {}, false,
                     {kRed, kRed, kRed, kWhite, kRed, kRed}},
        LeniencyCase{"FourthByteIsNotAlpha", Rgb32({0x80FF0000, 0x0000FF00, 0xFF0000FF}), {}, false,
                     {kRed, kGreen, kBlue}}),
    [](const testing::TestParamInfo<LeniencyCase> &info) { return info.param.name; });

// A DIB whose pixel data is a whole JPEG (compression 4) or PNG (5) file.
std::string DibWithPicture(uint32_t compression, const std::string &file) {
  BitmapFixture f;
  f.bitsPerPixel = 0;
  f.compression = compression;
  f.imageBytes = static_cast<uint32_t>(file.size());
  f.pixels = file;
  return DibOf(f.bytes());
}

std::string DibWithPng(const std::string &png) { return DibWithPicture(5, png); }
std::string DibWithJpeg(const std::string &jpeg) { return DibWithPicture(4, jpeg); }

std::string Saved(const QImage &image, const char *format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes.toStdString();
}

TEST(EmbeddedPictures, PngIsDrawnWhereItDecodesAndNothingWhereNot) {
  QImage original(3, 2, QImage::Format_ARGB32);
  original.fill(QColor(10, 20, 30, 40));
  EXPECT_EQ(FirstDifference(PictureOfImage(Decode(DibWithPng(Saved(original, "PNG"))).image), PictureOfImage(original)),
            "");
  EXPECT_TRUE(Decode(DibWithPng("\x89PNG but not one")).image.isNull());
}

// The embedded JPEG shows what the library's JPEG decoder makes of the same file.
TEST(EmbeddedPictures, JpegIsDrawnAsTheJpegDecoderDecodesItAndNothingWhereNot) {
  QImage original(9, 5, QImage::Format_RGB32);
  original.fill(QColor(200, 120, 40));
  std::string jpeg = Saved(original, "JPG");
  TemporaryFolder folder;
  WriteFile(folder / "in.jpg", jpeg);
  ASSERT_EQ(JPEGToBitmap((folder / "in.jpg").c_str(), (folder / "out.bmp").c_str()), PXCODEC_OK);
  EXPECT_EQ(FirstDifference(PictureOfImage(Decode(DibWithJpeg(jpeg)).image), LoadWithQt(folder / "out.bmp")), "");
  EXPECT_TRUE(Decode(DibWithJpeg(jpeg.substr(0, 20))).image.isNull());
}

// A picture over the caller's limit stops the metafile, as any bitmap of its records does.
TEST(EmbeddedPictures, PictureOverTheLimitFailsAsOverTheLimit) {
  QImage original(3, 2, QImage::Format_RGB32);
  original.fill(Qt::red);
  for (const std::string &dib : {DibWithPng(Saved(original, "PNG")), DibWithJpeg(Saved(original, "JPG"))}) {
    try {
      pxcodec::DecodeDib(BytesOf(dib), {.pixelLimit = 5});
      ADD_FAILURE() << "decoded a picture over the limit";
    } catch (const pxcodec::CodecError &error) {
      EXPECT_EQ(error.status(), PXCODEC_ERROR_LIMIT) << error.what();
    }
  }
}

// A BITMAP16: type, width, height, bytes a row, planes and bits, then the rows, top first.
std::string DeviceBitmap(int width, int height, int rowBytes, int bits, const std::string &rows) {
  return Le16(0) + Le16(width) + Le16(height) + Le16(rowBytes) + Bytes({1, bits}) + rows;
}

TEST(DeviceBitmaps, RowsWiderThanStoredArePackedToWordsAndFourBitsTakeTheVgaColours) {
  std::string bitmap = DeviceBitmap(3, 2, 8, 4, Bytes({0x9A, 0xC0, 0xF7, 0x00}));
  QImage image = pxcodec::DecodeBitmap16(BytesOf(bitmap), pxcodec::kBitmap16BitsOffset, {});
  EXPECT_EQ(PictureOfImage(image).pixels, (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite, 0xFFC0C0C0, kBlack}));
  EXPECT_FALSE(pxcodec::IsMonochrome(image));
}

TEST(DeviceBitmaps, TwentyFourBitsAreBlueGreenRed) {
  std::string bitmap = DeviceBitmap(1, 1, 4, 24, Bytes({0x30, 0x20, 0x10, 0}));
  EXPECT_EQ(PictureOfImage(pxcodec::DecodeBitmap16(BytesOf(bitmap), pxcodec::kBitmap16BitsOffset, {})).pixels,
            (std::vector<uint32_t>{0xFF102030}));
}

struct FaultCase {
  const char *name;
  std::string dib;
  PxCodecStatus status;
};

void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.name; }

std::string Changed(BitmapFixture f, const std::function<void(BitmapFixture &)> &change) {
  change(f);
  return DibOf(f.bytes());
}

BitmapFixture Rgb24() { return OneRowFixture(24, 2, {}, Bytes({0, 0, 255, 0, 255, 0})); }

class DibFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(DibFaults, FailWithTheStatusOfTheirFault) {
  try {
    Decode(GetParam().dib);
    ADD_FAILURE() << "decoded";
  } catch (const pxcodec::CodecError &error) {
    EXPECT_EQ(error.status(), GetParam().status) << error.what();
    EXPECT_STRNE(error.what(), "");
  }
}

// The faults a bitmap file is checked for, the first four of which DIBs used to go without; the header
// versions a DIB may not have; and the metafile's own limit.
INSTANTIATE_TEST_SUITE_P(
    Faults, DibFaults,
    testing::Values(
        // This used to decode a picture of 256 megapixels from ten bytes.
        FaultCase{"RunLengthBomb",
                  Changed(Rle8(1, 1, Bytes({0, 1})),
                          [](BitmapFixture &f) {
                            f.width = 16000;
                            f.height = 16000;
                          }),
                  PXCODEC_ERROR_LIMIT},
        FaultCase{"TwoPlanes", Changed(Rgb24(), [](BitmapFixture &f) { f.planes = 2; }), PXCODEC_ERROR_MALFORMED},
        FaultCase{"ScatteredMask",
                  Changed(Rgb32({0}),
                          [](BitmapFixture &f) {
                            f.compression = 3;
                            f.masks = {0xF0F, 0xF0, 0xFF0000};
                          }),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"ImageSizeBeyondTheDib", Changed(Rgb24(), [](BitmapFixture &f) { f.imageBytes = 1000; }),
                  PXCODEC_ERROR_TRUNCATED},
        FaultCase{"PixelsCut", Changed(Rgb24(), [](BitmapFixture &f) { f.pixels.resize(5); }), PXCODEC_ERROR_TRUNCATED},
        FaultCase{"HeaderCut", DibOf(Rgb24().bytes()).substr(0, 30), PXCODEC_ERROR_TRUNCATED},
        // OS/2 2.x headers, and with them OS/2's RLE24, belong to bitmap files only.
        FaultCase{"Os2Header", DibOf(ReadFile(DataFile("rgb24rle24.bmp"))), PXCODEC_ERROR_MALFORMED},
        FaultCase{"HeaderLargerThanAnyKnown", Changed(Rgb24(), [](BitmapFixture &f) { f.headerBytes = 200; }),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"ColourTableCut", DibOf(OneRowFixture(8, 1, {0xFF0000}, Bytes({0}), 200).bytes()),
                  PXCODEC_ERROR_TRUNCATED},
        FaultCase{"LiteralRunCut", DibOf(Rle8(4, 1, Bytes({0, 4, 1, 2})).bytes()), PXCODEC_ERROR_TRUNCATED},
        FaultCase{"WiderThanAMetafileBitmap", Changed(Rgb24(), [](BitmapFixture &f) { f.width = 70000; }),
                  PXCODEC_ERROR_LIMIT}),
    [](const testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

} // namespace
