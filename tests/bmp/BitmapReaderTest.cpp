// The bitmap reader on small files put together by the tests: the header versions, pixel depths, masks
// and palettes a file may use, and the faults it may have.
#include "BitmapFixtures.h"
#include "BitmapPictures.h"
#include "BitmapReader.h"
#include "Limits.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using pxcodec::PixelLayout;

constexpr uint32_t kOpaque = 0xFF000000;

// A 2x2 24-bit picture: red, green / blue, white.
BitmapFixture Rgb24Fixture() {
  BitmapFixture f;
  f.width = 2;
  f.height = 2;
  f.pixels = StoredRows({Bytes({0, 0, 255, 0, 255, 0}), Bytes({255, 0, 0, 255, 255, 255})}, false);
  return f;
}

std::vector<uint32_t> GreyPalette(int colours) {
  std::vector<uint32_t> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back(static_cast<uint32_t>(i * 0x010101));
  return palette;
}

// A 3x1 picture of 32-bit pixels with the given masks.
BitmapFixture BitFieldsFixture(uint32_t headerBytes, uint32_t compression, std::vector<uint32_t> masks,
                               std::vector<uint32_t> pixels) {
  BitmapFixture f;
  f.headerBytes = headerBytes;
  f.width = static_cast<int32_t>(pixels.size());
  f.bitsPerPixel = 32;
  f.compression = compression;
  f.masks = std::move(masks);
  std::string row;
  for (uint32_t pixel : pixels)
    row += Le32(pixel);
  f.pixels = StoredRows({row}, false);
  return f;
}

// A run-length coded picture: compression 1 (RLE8), 2 (RLE4) or, behind an OS/2 2.x header, 4 (RLE24).
BitmapFixture RleFixture(uint32_t compression, int32_t width, int32_t height, std::string codes) {
  BitmapFixture f;
  f.width = width;
  f.height = height;
  f.compression = compression;
  f.bitsPerPixel = compression == 1 ? 8 : compression == 2 ? 4 : 24;
  if (compression == 4)
    f.headerBytes = 64;
  else
    f.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  f.coloursUsed = static_cast<uint32_t>(f.palette.size());
  f.pixels = std::move(codes);
  return f;
}

struct VariantCase {
  const char *name;
  std::function<BitmapFixture()> fixture;
  PixelLayout layout;
  std::vector<uint32_t> pixels; // 0xAARRGGBB, top to bottom
  size_t paletteSize = 0;
};

void PrintTo(const VariantCase &c, std::ostream *out) { *out << c.name; }

class BitmapVariantTest : public testing::TestWithParam<VariantCase> {
protected:
  TemporaryFolder folder;
};

TEST_P(BitmapVariantTest, ReadsThePixelsAsStored) {
  const VariantCase &c = GetParam();
  BitmapFixture fixture = c.fixture();
  std::string file = fixture.writeTo(folder / "variant.bmp");
  pxcodec::BitmapReader reader(file.c_str(), {});
  EXPECT_EQ(reader.format().layout, c.layout);
  EXPECT_EQ(reader.format().palette.size(), c.paletteSize);
  int width = fixture.width, height = std::abs(fixture.height);
  EXPECT_EQ(FirstDifference(ReadWithBitmapReader(file), PictureOf(width, height, c.pixels)), "");
}

const uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = kOpaque;

INSTANTIATE_TEST_SUITE_P(
    Variants, BitmapVariantTest,
    testing::Values(
        VariantCase{"BottomUp24", Rgb24Fixture, PixelLayout::Rgb24, {kRed, kGreen, kBlue, kWhite}},
        VariantCase{"TopDown24",
                    [] {
                      BitmapFixture f = Rgb24Fixture();
                      f.height = -2;
                      f.pixels = StoredRows({Bytes({0, 0, 255, 0, 255, 0}), Bytes({255, 0, 0, 255, 255, 255})}, true);
                      return f;
                    },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, kBlue, kWhite}},
        VariantCase{"LastRowWithoutPadding",
                    [] {
                      BitmapFixture f = Rgb24Fixture();
                      f.pixels.resize(f.pixels.size() - 2);
                      return f;
                    },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, kBlue, kWhite}},
        VariantCase{"Os2CoreHeaderWithThreeBytePalette",
                    [] { return OneRowFixture(1, 3, {0x102030, 0xA0B0C0}, Bytes({0b10100000}), 0, 12); },
                    PixelLayout::Indexed8,
                    {0xFFA0B0C0, 0xFF102030, 0xFFA0B0C0},
                    2},
        VariantCase{"Os2HeaderOf16Bytes",
                    [] { return OneRowFixture(8, 2, GreyPalette(256), Bytes({7, 0}), 0, 16); },
                    PixelLayout::Indexed8,
                    {0xFF070707, kBlack},
                    256},
        VariantCase{"TwoBitsPerPixel",
                    [] {
                      return OneRowFixture(2, 5, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                                            Bytes({0b00011011, 0b01000000}));
                    },
                    PixelLayout::Indexed8,
                    {kBlack, kRed, kGreen, kBlue, kRed},
                    4},
        VariantCase{"ShortPaletteGivenByColoursUsed",
                    [] { return OneRowFixture(8, 2, {0xFF0000, 0x00FF00}, Bytes({1, 0}), 2); },
                    PixelLayout::Indexed8,
                    {kGreen, kRed},
                    2},
        VariantCase{"MoreColoursUsedThanIndicesReach",
                    [] { return OneRowFixture(1, 2, {0xFF0000, 0x00FF00, 0x0000FF}, Bytes({0b01000000}), 3); },
                    PixelLayout::Indexed8,
                    {kRed, kGreen},
                    2},
        VariantCase{"PixelOffsetShortensThePalette",
                    [] { return OneRowFixture(8, 8, {0xFF0000, 0x00FF00}, Bytes({1, 0, 0, 0, 0, 0, 0, 1}), 4); },
                    PixelLayout::Indexed8,
                    {kGreen, kRed, kRed, kRed, kRed, kRed, kRed, kGreen},
                    2},
        VariantCase{"GapBeforeThePixels",
                    [] {
                      BitmapFixture f = Rgb24Fixture();
                      f.gap = "unused bytes";
                      return f;
                    },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, kBlue, kWhite}},
        VariantCase{"Default16BitsIgnoreTheTopBit",
                    [] {
                      BitmapFixture f;
                      f.width = 3;
                      f.bitsPerPixel = 16;
                      f.pixels = StoredRows({Le16(0x7FFF) + Le16(0x801F) + Le16(0x4210)}, false);
                      return f;
                    },
                    PixelLayout::Rgb24,
                    {kWhite, kBlue, 0xFF848484}},
        VariantCase{"BitFields565AfterAnInfoHeader",
                    [] {
                      BitmapFixture f;
                      f.width = 3;
                      f.bitsPerPixel = 16;
                      f.compression = 3;
                      f.masks = {0xF800, 0x07E0, 0x001F};
                      f.pixels = StoredRows({Le16(0xF800) + Le16(0x07E0) + Le16(0x7BEF)}, false);
                      return f;
                    },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, 0xFF7B7D7B}},
        VariantCase{"Default32BitsIgnoreTheFourthByte",
                    [] { return BitFieldsFixture(40, 0, {}, {0x80FF0000, 0x0100FF00, 0xFF0000FF}); },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, kBlue}},
        VariantCase{"MasksInAV2Header",
                    [] { return BitFieldsFixture(52, 3, {0xFF, 0xFF00, 0xFF0000}, {0xFF, 0xFF00, 0x123456}); },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, 0xFF563412}},
        VariantCase{"AlphaMaskOfAV3Header",
                    [] {
                      return BitFieldsFixture(56, 3, {0xF00, 0xF0, 0xF, 0xF000}, {0xFF00, 0x80F0, 0x0123});
                    },
                    PixelLayout::Rgba32,
                    {kRed, 0x8800FF00, 0x00112233}},
        VariantCase{"AlphaBitFieldsAfterAnInfoHeader",
                    [] {
                      return BitFieldsFixture(40, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {0x80FF0000, 0xFF00FF00, 0});
                    },
                    PixelLayout::Rgba32,
                    {0x80FF0000, kGreen, 0}},
        VariantCase{"WideAndNarrowChannels",
                    [] {
                      return BitFieldsFixture(40, 3, {0xFFE00000, 0x001FFC00, 0x3FF},
                                              {0xFFE00000, 0x00100000 | 0x3FF, 0x80000000});
                    },
                    PixelLayout::Rgb24,
                    {kRed, 0xFF0080FF, 0xFF800000}},
        // A fully transparent picture used to come out opaque, its hidden colours shown.
        VariantCase{"AllZeroDeclaredAlphaIsTransparent",
                    [] { return BitFieldsFixture(124, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {0xFF0000, 0xFF00, 0}); },
                    PixelLayout::Rgba32,
                    {0x00FF0000, 0x0000FF00, 0}},
        VariantCase{"AllZeroAlphaOfAV3HeaderIsLeftUnset",
                    [] { return BitFieldsFixture(56, 3, {0xF00, 0xF0, 0xF, 0xF000}, {0x0F00, 0x00F0, 0}); },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, kBlack}},
        VariantCase{"AllFullAlphaIsOpaque",
                    [] {
                      return BitFieldsFixture(108, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                                              {0xFFFF0000, 0xFF00FF00, 0xFF000000});
                    },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, kBlack}},
        VariantCase{"AlphaMaskOfAnUncompressedV5IsIgnored",
                    [] {
                      return BitFieldsFixture(124, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                                              {0x80FF0000, 0x0000FF00, 0xFF0000FF});
                    },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, kBlue}},
        VariantCase{"Rle8RunsLiteralsAndEndsOfLine",
                    [] { return RleFixture(1, 4, 2, Bytes({1, 1, 0, 3, 1, 2, 0, 0, 0, 0, 0, 3, 0, 1, 2, 0, 1, 1, 0, 0, 0, 1})); },
                    PixelLayout::Indexed8,
                    {kRed, kGreen, kBlue, kGreen, kGreen, kGreen, kBlue, kRed},
                    4},
        VariantCase{"Rle8WithoutEndOfBitmap", [] { return RleFixture(1, 2, 1, Bytes({2, 3})); }, PixelLayout::Indexed8,
                    {kWhite, kWhite}, 4},
        VariantCase{"Rle8SkippedPixelsAreTransparent",
                    [] { return RleFixture(1, 3, 3, Bytes({1, 0, 0, 2, 1, 1, 1, 1, 0, 0, 0, 1})); },
                    PixelLayout::Rgba32,
                    {0, 0, 0, 0, 0, kGreen, kRed, 0, 0}},
        // Rows are decoded one by one from where their codes begin: a delta past whole rows leaves them empty.
        VariantCase{"Rle8DeltaOverWholeRows",
                    [] { return RleFixture(1, 3, 4, Bytes({3, 1, 0, 0, 0, 2, 1, 2, 2, 2, 0, 1})); },
                    PixelLayout::Rgba32,
                    {0, kBlue, kBlue, 0, 0, 0, 0, 0, 0, kGreen, kGreen, kGreen}},
        // Some writers code a row's padding too, as runs: what lies past the row's end is dropped.
        VariantCase{"Rle8RowsCodedOverTheirPadding",
                    [] { return RleFixture(1, 3, 2, Bytes({4, 1, 0, 0, 1, 2, 3, 0, 0, 0, 0, 1})); },
                    PixelLayout::Indexed8,
                    {kBlue, kRed, kRed, kGreen, kGreen, kGreen},
                    4},
        VariantCase{"Rle4RunOverThePadding", [] { return RleFixture(2, 5, 1, Bytes({8, 0x12, 0, 1})); },
                    PixelLayout::Indexed8,
                    {kGreen, kBlue, kGreen, kBlue, kGreen},
                    4},
        VariantCase{"Rle4NibblesAndPaddedLiterals",
                    [] { return RleFixture(2, 5, 2, Bytes({0, 5, 0x01, 0x23, 0x00, 0, 0, 0, 5, 0x12, 0, 0, 0, 1})); },
                    PixelLayout::Indexed8,
                    {kGreen, kBlue, kGreen, kBlue, kGreen, kRed, kGreen, kBlue, kWhite, kRed},
                    4},
        VariantCase{"Rle24RunsAndLiterals",
                    [] {
                      return RleFixture(4, 4, 1,
                                        Bytes({0, 3, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 1, 255, 255, 255, 0, 1}));
                    },
                    PixelLayout::Rgb24,
                    {kRed, kGreen, kBlue, kWhite}}),
    [](const testing::TestParamInfo<VariantCase> &info) { return info.param.name; });

// Palette pictures of every depth and widths that end inside a byte: the indices come out one a byte.
class BitmapIndexedRowsTest : public testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(BitmapIndexedRowsTest, UnpackEveryIndex) {
  auto [bits, width, topDown] = GetParam();
  const int height = 3, colours = 1 << bits;
  auto indexAt = [colours](int x, int y) { return (x * 7 + y * 3) % colours; };
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row((width * bits + 7) / 8, '\0');
    for (int x = 0; x < width; ++x)
      row[x * bits / 8] = static_cast<char>(row[x * bits / 8] | indexAt(x, y) << (8 - bits - x * bits % 8));
    rows.push_back(row);
  }
  BitmapFixture f;
  f.width = width;
  f.height = topDown ? -height : height;
  f.bitsPerPixel = static_cast<uint16_t>(bits);
  f.palette = GreyPalette(colours);
  f.pixels = StoredRows(rows, topDown);
  TemporaryFolder folder;
  std::string file = f.writeTo(folder / "indexed.bmp");

  pxcodec::BitmapReader reader(file.c_str(), {});
  ASSERT_EQ(reader.format().layout, PixelLayout::Indexed8);
  std::vector<uint8_t> row(width);
  for (int y = 0; y < height; ++y) {
    reader.readRow(row.data());
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(row[x], indexAt(x, y)) << "pixel " << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(DepthsAndWidths, BitmapIndexedRowsTest,
                         testing::Combine(testing::Values(1, 2, 4, 8), testing::Values(1, 3, 9, 33), testing::Bool()));

struct FaultCase {
  const char *name;
  std::function<std::string()> bytes;
  PxCodecStatus status;
};

void PrintTo(const FaultCase &c, std::ostream *out) { *out << c.name; }

std::function<std::string()> Changed(std::function<void(BitmapFixture &)> change,
                                     std::function<BitmapFixture()> base = Rgb24Fixture) {
  return [=] {
    BitmapFixture f = base();
    change(f);
    return f.bytes();
  };
}

BitmapFixture Pal8Fixture() { return OneRowFixture(8, 2, {0xFF0000, 0x00FF00}, Bytes({1, 0}), 2); }

BitmapFixture Rle8Fixture(std::string codes) { return RleFixture(1, 2, 2, std::move(codes)); }

std::function<std::string()> Rle8(std::string codes) {
  return [=] { return Rle8Fixture(codes).bytes(); };
}

class BitmapFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(BitmapFaultTest, FailsWithItsStatusAndAReason) {
  TemporaryFolder folder;
  std::string file = folder / "fault.bmp";
  WriteFile(file, GetParam().bytes());
  std::string message;
  EXPECT_EQ(StatusOfReading(file, &message), GetParam().status) << message;
  EXPECT_FALSE(message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BitmapFaultTest,
    testing::Values(
        FaultCase{"Empty", [] { return std::string(); }, PXCODEC_ERROR_FORMAT},
        FaultCase{"NotABitmap", [] { return std::string("GIF89a, not a bitmap at all"); }, PXCODEC_ERROR_FORMAT},
        FaultCase{"BitmapArray", [] { return "BA" + Rgb24Fixture().bytes().substr(2); }, PXCODEC_ERROR_UNSUPPORTED},
        FaultCase{"HeaderCut", [] { return Rgb24Fixture().bytes().substr(0, 30); }, PXCODEC_ERROR_TRUNCATED},
        FaultCase{"HeaderOfNoKnownSize", Changed([](BitmapFixture &f) { f.headerBytes = 66; }), PXCODEC_ERROR_MALFORMED},
        FaultCase{"HeaderLargerThanAnyKnown", Changed([](BitmapFixture &f) { f.headerBytes = 200; }),
                  PXCODEC_ERROR_UNSUPPORTED},
        FaultCase{"TwoPlanes", Changed([](BitmapFixture &f) { f.planes = 2; }), PXCODEC_ERROR_MALFORMED},
        FaultCase{"ZeroWidth", Changed([](BitmapFixture &f) { f.width = 0; }), PXCODEC_ERROR_MALFORMED},
        FaultCase{"NegativeWidth", Changed([](BitmapFixture &f) { f.width = -2; }), PXCODEC_ERROR_MALFORMED},
        FaultCase{"ZeroHeight", Changed([](BitmapFixture &f) { f.height = 0; }), PXCODEC_ERROR_MALFORMED},
        FaultCase{"WiderThanTheLimit", Changed([](BitmapFixture &f) { f.width = pxcodec::kMaxDimension + 1; }),
                  PXCODEC_ERROR_LIMIT},
        FaultCase{"MorePixelsThanTheLimit",
                  Changed([](BitmapFixture &f) {
                    f.width = pxcodec::kMaxDimension;
                    f.height = static_cast<int32_t>(pxcodec::kMaxPixels / pxcodec::kMaxDimension + 1);
                  }),
                  PXCODEC_ERROR_LIMIT},
        FaultCase{"FarLargerThanItsFile",
                  Changed([](BitmapFixture &f) {
                    f.width = 30000;
                    f.height = 20000;
                  }),
                  PXCODEC_ERROR_TRUNCATED},
        // An end of bitmap at once, padded to 256 KB, used to be decoded whole into 1 GiB.
        FaultCase{"RleGigapixelInAQuarterMegabyte",
                  [] { return RleFixture(1, 32768, 32768, Bytes({0, 1}) + std::string(262142, '\0')).bytes(); },
                  PXCODEC_ERROR_LIMIT},
        FaultCase{"OneRowShort", Changed([](BitmapFixture &f) { f.pixels.resize(8); }), PXCODEC_ERROR_TRUNCATED},
        FaultCase{"FileShorterThanItsSizeField", Changed([](BitmapFixture &f) { f.fileBytes = 1000; }),
                  PXCODEC_ERROR_TRUNCATED},
        FaultCase{"ImageSizeLargerThanTheFile", Changed([](BitmapFixture &f) { f.imageBytes = 1u << 31; }),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"PixelsInsideTheHeader", Changed([](BitmapFixture &f) { f.pixelOffset = 30; }),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"SevenBitsPerPixel", Changed([](BitmapFixture &f) { f.bitsPerPixel = 7; }), PXCODEC_ERROR_MALFORMED},
        FaultCase{"SixtyFourBitsPerPixel", Changed([](BitmapFixture &f) { f.bitsPerPixel = 64; }),
                  PXCODEC_ERROR_UNSUPPORTED},
        FaultCase{"EmbeddedJpeg", Changed([](BitmapFixture &f) { f.compression = 4; }), PXCODEC_ERROR_UNSUPPORTED},
        FaultCase{"EmbeddedPng", Changed([](BitmapFixture &f) { f.compression = 5; }), PXCODEC_ERROR_UNSUPPORTED},
        FaultCase{"UnknownCompression", Changed([](BitmapFixture &f) { f.compression = 9; }),
                  PXCODEC_ERROR_UNSUPPORTED},
        FaultCase{"Os2Huffman",
                  Changed([](BitmapFixture &f) {
                    f.headerBytes = 64;
                    f.compression = 3;
                  }),
                  PXCODEC_ERROR_UNSUPPORTED},
        FaultCase{"BitFieldsOf24Bits", Changed([](BitmapFixture &f) { f.compression = 3; }), PXCODEC_ERROR_MALFORMED},
        FaultCase{"EmptyMask", [] { return BitFieldsFixture(40, 3, {0xFF, 0xFF00, 0}, {0}).bytes(); },
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"OverlappingMasks", [] { return BitFieldsFixture(40, 3, {0xFF, 0x1FF00, 0xFF0000}, {0}).bytes(); },
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"ScatteredMask", [] { return BitFieldsFixture(40, 3, {0xF0F, 0xF0, 0xFF0000}, {0}).bytes(); },
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"MaskBeyondSixteenBits",
                  Changed(
                      [](BitmapFixture &f) {
                        f.bitsPerPixel = 16;
                        f.masks = {0x1F, 0x3E0, 0x7C000};
                      },
                      [] { return BitFieldsFixture(40, 3, {}, {0}); }),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"MasksCut", [] { return BitFieldsFixture(40, 3, {0xFF}, {0}).bytes(); }, PXCODEC_ERROR_TRUNCATED},
        FaultCase{"PaletteLargerThanTheFile", Changed([](BitmapFixture &f) { f.coloursUsed = 300000000; }, Pal8Fixture),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"PixelsWhereThePaletteShouldBe", Changed([](BitmapFixture &f) { f.pixelOffset = 54; }, Pal8Fixture),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"IndexBeyondAShortPalette", Changed([](BitmapFixture &f) { f.pixels[1] = 2; }, Pal8Fixture),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"Rle8OfFourBits", Changed([](BitmapFixture &f) { f.bitsPerPixel = 4; }, [] { return Rle8Fixture(""); }),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"TopDownRle", Changed([](BitmapFixture &f) { f.height = -2; }, [] { return Rle8Fixture(Bytes({0, 1})); }),
                  PXCODEC_ERROR_MALFORMED},
        FaultCase{"RleWithoutCodes", Rle8(""), PXCODEC_ERROR_TRUNCATED},
        FaultCase{"RleBomb",
                  Changed(
                      [](BitmapFixture &f) {
                        f.width = 32768;
                        f.height = 32768;
                      },
                      [] { return Rle8Fixture(Bytes({0, 1})); }),
                  PXCODEC_ERROR_LIMIT},
        FaultCase{"RunPastThePadding", Rle8(Bytes({5, 1, 0, 1})), PXCODEC_ERROR_MALFORMED},
        FaultCase{"RunAfterAFullRow", Rle8(Bytes({2, 1, 2, 1, 2, 1})), PXCODEC_ERROR_MALFORMED},
        FaultCase{"LiteralPastTheRowEnd", Rle8(Bytes({0, 3, 1, 1, 1, 0, 0, 1})), PXCODEC_ERROR_MALFORMED},
        FaultCase{"LiteralCut", Rle8(Bytes({0, 2, 1})), PXCODEC_ERROR_TRUNCATED},
        FaultCase{"DeltaPastTheRowEnd", Rle8(Bytes({0, 2, 3, 0, 0, 1})), PXCODEC_ERROR_MALFORMED},
        FaultCase{"DeltaAboveTheTopRow", Rle8(Bytes({0, 2, 1, 2, 0, 1})), PXCODEC_ERROR_MALFORMED},
        FaultCase{"CodesEndBeforeThePicture", Rle8(Bytes({2, 1, 0, 0})), PXCODEC_ERROR_TRUNCATED},
        FaultCase{"CodesGoOnPastTheLastRow", Rle8(Bytes({0, 0, 0, 0, 0, 0})), PXCODEC_ERROR_MALFORMED},
        FaultCase{"RleIndexBeyondThePalette", Rle8(Bytes({2, 5, 0, 1})), PXCODEC_ERROR_MALFORMED}),
    [](const testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

struct DensityCase {
  int32_t storedX, storedY;
  uint32_t readX, readY;
};

void PrintTo(const DensityCase &c, std::ostream *out) { *out << c.storedX << " by " << c.storedY; }

class BitmapDensityTest : public testing::TestWithParam<DensityCase> {};

// Density is advisory: a field that is missing, negative or far from the other is dropped, and the
// picture is read all the same. Unequal fields of 1 by 2835 used to refuse the whole picture.
TEST_P(BitmapDensityTest, KeepsAPlausibleResolutionAndReadsThePictureWhateverTheFields) {
  TemporaryFolder folder;
  BitmapFixture f = Rgb24Fixture();
  f.pixelsPerMetreX = GetParam().storedX;
  f.pixelsPerMetreY = GetParam().storedY;
  std::string file = f.writeTo(folder / "resolution.bmp");
  pxcodec::BitmapReader reader(file.c_str(), {});
  EXPECT_EQ(reader.format().pixelsPerMetreX, GetParam().readX);
  EXPECT_EQ(reader.format().pixelsPerMetreY, GetParam().readY);
  EXPECT_EQ(StatusOfNextRow(reader), PXCODEC_OK);
}

INSTANTIATE_TEST_SUITE_P(Fields, BitmapDensityTest,
                         testing::Values(DensityCase{3780, 2835, 3780, 2835}, DensityCase{3780, -1, 3780, 0},
                                         DensityCase{0, 0, 0, 0}, DensityCase{1, 2835, 0, 0},
                                         DensityCase{30000000, 2835, 0, 0}));

TEST(BitmapReaderTest, ReadingPastTheLastRowIsAnError) {
  TemporaryFolder folder;
  std::string file = Rgb24Fixture().writeTo(folder / "two-rows.bmp");
  pxcodec::BitmapReader reader(file.c_str(), {});
  ASSERT_EQ(StatusOfNextRow(reader), PXCODEC_OK);
  ASSERT_EQ(StatusOfNextRow(reader), PXCODEC_OK);
  EXPECT_EQ(StatusOfNextRow(reader), PXCODEC_ERROR_INTERNAL);
}

} // namespace
