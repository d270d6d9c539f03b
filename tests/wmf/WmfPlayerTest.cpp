// The player feature by feature: each test builds a small metafile (one unit = one pixel) and looks at
// a few pixels of the bitmap WMFToBitmap makes of it.
#include "MetafileBuilder.h"
#include "PlayMetafile.h"
#include "TestFiles.h"
#include "WmfGuiApplication.h"
#include "WmfPlayer.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr int kDash = 1, kFlatCap = 0x0200;

// Slot 0: a null pen, selected; brushes follow from slot 1.
MetafileBuilder WithNullPen(int width, int height) {
  MetafileBuilder builder = MetafileBuilder::Placeable(width, height);
  builder.nullPen().select(0);
  return builder;
}

struct Point {
  int x, y;
};

struct HatchCase {
  int hatch;
  int onX, onY, offX, offY;
};

class Hatches : public testing::TestWithParam<HatchCase> {};

TEST_P(Hatches, DrawLinesInTheBrushColourOverTheBackgroundOrOverNothing) {
  const HatchCase &c = GetParam();
  for (int mode : {Wmf::kOpaque, Wmf::kTransparent}) {
    MetafileBuilder builder = WithNullPen(32, 32);
    builder.hatchBrush(c.hatch, ColourRef(255, 0, 0)).select(1);
    builder.record(Wmf::SetBkMode, {mode}).record(Wmf::SetBkColor, Dword(ColourRef(0, 255, 0)));
    Played played = PlayMetafile(builder.rectangle(0, 0, 32, 32).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_TRUE(played.opaqueAt(c.onX, c.onY, kRed)) << "hatch " << c.hatch;
    if (mode == Wmf::kOpaque)
      EXPECT_TRUE(played.opaqueAt(c.offX, c.offY, kGreen)) << "hatch " << c.hatch;
    else
      EXPECT_TRUE(played.transparentAt(c.offX, c.offY)) << "hatch " << c.hatch;
  }
}

INSTANTIATE_TEST_SUITE_P(AllSixStyles, Hatches,
                         testing::Values(HatchCase{0, 3, 15, 3, 3}, HatchCase{1, 8, 3, 3, 3}, HatchCase{2, 3, 3, 3, 5},
                                         HatchCase{3, 3, 4, 3, 3}, HatchCase{4, 8, 3, 3, 3}, HatchCase{5, 3, 3, 3, 5}));

struct RopCase {
  const char *name;
  uint32_t rop;
  uint32_t source; // a 1x1 bitmap stretched over a red picture
  uint32_t expected;
};

class RasterOperations : public testing::TestWithParam<RopCase> {};

TEST_P(RasterOperations, CombineBitmapBrushAndPicture) {
  const RopCase &c = GetParam();
  MetafileBuilder builder = WithNullPen(16, 16);
  builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 16, 16);
  builder.solidBrush(ColourRef(0, 0, 255)).select(2); // the pattern of the operations that take one
  Played played = PlayMetafile(builder.stretchDib(0, 0, 16, 16, c.rop, Dib(1, 1, 24, {c.source})).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(8, 8, c.expected)) << c.name << std::hex << " gives " << played.picture.at(8, 8);
}

INSTANTIATE_TEST_SUITE_P(
    TheCommonOnes, RasterOperations,
    testing::Values(RopCase{"SRCPAINT of black leaves the picture", Wmf::kSrcPaint, kBlack, kRed},
                    RopCase{"SRCAND of white leaves the picture", Wmf::kSrcAnd, kWhite, kRed},
                    RopCase{"SRCINVERT of black leaves the picture", Wmf::kSrcInvert, kBlack, kRed},
                    RopCase{"SRCCOPY copies", Wmf::kSrcCopy, kBlack, kBlack},
                    RopCase{"NOTSRCCOPY inverts the source", 0x00330008, kWhite, kBlack},
                    RopCase{"SRCERASE is source and not picture", 0x00440328, kWhite, 0x00FFFF},
                    RopCase{"MERGEPAINT of white leaves the picture", 0x00BB0226, kWhite, kRed},
                    RopCase{"PATCOPY paints the brush", Wmf::kPatCopy, kBlack, kBlue},
                    RopCase{"PATINVERT", 0x005A0049, kBlack, 0xFF00FF},
                    RopCase{"DSTINVERT", Wmf::kDstInvert, kBlack, 0x00FFFF},
                    RopCase{"BLACKNESS", 0x00000042, kWhite, kBlack},
                    RopCase{"WHITENESS", 0x00FF0062, kBlack, kWhite}));

// Office programs draw icons with transparent parts as a mask (black where the icon is) ANDed onto
// the picture, then the icon (black around it) XORed on top.
TEST(Bitmaps, MaskIdiomLeavesTheSurroundingsAlone) {
  std::vector<uint32_t> mask(16, kWhite), icon(16, kBlack);
  for (int i : {5, 6, 9, 10}) {
    mask[size_t(i)] = kBlack;
    icon[size_t(i)] = kBlue;
  }
  for (bool background : {false, true}) {
    MetafileBuilder builder = WithNullPen(16, 16);
    if (background)
      builder.solidBrush(ColourRef(255, 255, 0)).select(1).rectangle(0, 0, 16, 16);
    builder.stretchDib(0, 0, 16, 16, Wmf::kSrcAnd, Dib(4, 4, 1, mask));
    Played played = PlayMetafile(builder.stretchDib(0, 0, 16, 16, Wmf::kSrcInvert, Dib(4, 4, 24, icon)).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_TRUE(played.opaqueAt(8, 8, kBlue));
    if (background)
      EXPECT_TRUE(played.opaqueAt(1, 1, 0xFFFF00));
    else
      EXPECT_TRUE(played.transparentAt(1, 1)) << "not a black square around the icon";
  }
}

TEST(Bitmaps, MonochromeDeviceBitmapTakesTheTextAndBackgroundColours) {
  MetafileBuilder builder = WithNullPen(8, 8);
  builder.record(Wmf::SetTextColor, Dword(ColourRef(255, 0, 0))).record(Wmf::SetBkColor, Dword(ColourRef(0, 0, 255)));
  // BITMAP16 of 2x1 pixels, rows of two bytes: a 0 bit, then a 1 bit.
  std::string bitmap = Words({0, 2, 1, 2}) + std::string{1, 1} + std::string{char(0x40), 0};
  builder.record(Wmf::BitBlt, Dword(Wmf::kSrcCopy) + Words({0, 0, 1, 2, 3, 3}) + bitmap); // to 3,3
  Played played = PlayMetafile(builder.bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(3, 3, kRed)) << "0 bits";
  EXPECT_TRUE(played.opaqueAt(4, 3, kBlue)) << "1 bits";
  EXPECT_TRUE(played.transparentAt(5, 3));
}

TEST(Brushes, DibPatternBrushRepeatsItsBitmap) {
  MetafileBuilder builder = WithNullPen(16, 16);
  builder.record(Wmf::DibCreatePatternBrush, Words({5, 0}) + Dib(2, 2, 24, {kRed, kBlue, kBlue, kRed})).select(1);
  Played played = PlayMetafile(builder.rectangle(0, 0, 16, 16).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  for (int y : {0, 1, 6, 7})
    for (int x : {0, 1, 10, 11})
      EXPECT_TRUE(played.opaqueAt(x, y, (x + y) % 2 ? kBlue : kRed)) << x << "," << y;
}

TEST(Brushes, PaletteIndexColoursComeFromTheSelectedPalette) {
  MetafileBuilder builder = WithNullPen(8, 8);
  builder.record(Wmf::CreatePalette, Words({0x300, 2}) + Dword(ColourRef(255, 0, 0)) + Dword(ColourRef(0, 255, 0)));
  builder.record(Wmf::SelectPalette, {1}).solidBrush(0x01000001).select(2);
  Played played = PlayMetafile(builder.rectangle(0, 0, 8, 8).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(4, 4, kGreen));
}

TEST(Clipping, IntersectAndExcludeRectangles) {
  for (uint16_t function : {Wmf::IntersectClipRect, Wmf::ExcludeClipRect}) {
    MetafileBuilder builder = WithNullPen(30, 30);
    builder.record(function, {20, 20, 10, 10}); // bottom, right, top, left
    Played played = PlayMetafile(builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 30, 30).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    bool inside = function == Wmf::IntersectClipRect;
    EXPECT_EQ(played.opaqueAt(15, 15, kRed), inside);
    EXPECT_EQ(played.transparentAt(15, 15), !inside);
    EXPECT_EQ(played.opaqueAt(5, 25, kRed), !inside);
    EXPECT_EQ(played.opaqueAt(19, 19, kRed), inside) << "the clip rectangle's last pixel";
    EXPECT_EQ(played.opaqueAt(20, 20, kRed), !inside) << "the pixel past the clip rectangle";
  }
}

TEST(Clipping, DrawingOutsideTheBoundingBoxIsCut) {
  MetafileBuilder builder = WithNullPen(10, 10);
  Played played = PlayMetafile(builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(-50, -50, 500, 500).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_EQ(played.picture.width, 10);
  EXPECT_TRUE(played.opaqueAt(9, 9, kRed));
}

TEST(Clipping, SelectClipRegionClipsToTheRegion) {
  MetafileBuilder builder = WithNullPen(30, 30);
  builder.region(10, 10, 20, 20).record(Wmf::SelectClipRegion, {1});
  Played played = PlayMetafile(builder.solidBrush(ColourRef(255, 0, 0)).select(2).rectangle(0, 0, 30, 30).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(15, 15, kRed));
  EXPECT_TRUE(played.transparentAt(5, 5));
}

// A red picture with a region of 10,10-20,20 in slot 1 and a blue brush in slot 2.
MetafileBuilder RedWithRegion() {
  MetafileBuilder builder = WithNullPen(30, 30);
  builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 30, 30).record(Wmf::DeleteObject, {1});
  builder.region(10, 10, 20, 20).solidBrush(ColourRef(0, 0, 255));
  return builder;
}

TEST(Regions, FillPaintFrameAndInvert) {
  struct Case {
    const char *name;
    uint16_t function;
    std::initializer_list<int> words;
    uint32_t inside, edge;
  } cases[] = {{"FILLREGION", Wmf::FillRegion, {1, 2}, kBlue, kBlue},
               {"PAINTREGION", Wmf::PaintRegion, {1}, kBlue, kBlue},
               {"FRAMEREGION", Wmf::FrameRegion, {1, 2, 2, 2}, kRed, kBlue},
               {"INVERTREGION", Wmf::InvertRegion, {1}, 0x00FFFF, 0x00FFFF}};
  for (const Case &c : cases) {
    MetafileBuilder builder = RedWithRegion();
    builder.select(2).record(c.function, c.words);
    Played played = PlayMetafile(builder.bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_TRUE(played.opaqueAt(15, 15, c.inside)) << c.name;
    EXPECT_TRUE(played.opaqueAt(10, 15, c.edge)) << c.name;
    EXPECT_TRUE(played.opaqueAt(5, 5, kRed)) << c.name;
  }
}

// Some writers store a region as a bare rectangle (bottom, right, top, left); it used to be read as
// an empty region.
TEST(Regions, RegionStoredAsABareRectangle) {
  MetafileBuilder builder = WithNullPen(30, 30);
  builder.record(Wmf::CreateRegion, {20, 20, 10, 10}).solidBrush(ColourRef(0, 0, 255));
  Played played = PlayMetafile(builder.record(Wmf::FillRegion, {1, 2}).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(10, 10, kBlue));
  EXPECT_TRUE(played.opaqueAt(19, 19, kBlue));
  EXPECT_TRUE(played.transparentAt(20, 20));
}

// An ellipse's outline spans its bounding box but for the right and bottom edge, as a rectangle's
// does; aliased, those of even sizes used to come out a pixel small.
TEST(Shapes, EllipseOutlineSpansItsBoxButTheRightAndBottomEdge) {
  for (int size = 2; size <= 12; ++size) {
    MetafileBuilder builder = MetafileBuilder::Placeable(40, 40);
    builder.pen(0, 0, ColourRef(255, 0, 0)).select(0).record(Wmf::CreateBrushIndirect, Words({1, 0, 0, 0})).select(1);
    Played played = PlayMetafile(builder.record(Wmf::Ellipse, {10 + size, 10 + size, 10, 10}).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    Box ink = InkOf(played.picture);
    EXPECT_EQ(ink.left, 10) << size;
    EXPECT_EQ(ink.width(), size) << size;
    EXPECT_EQ(ink.height(), size) << size;
  }
}

TEST(Shapes, BinaryRasterOperationsCombinePenAndBrushWithThePicture) {
  struct Case {
    int rop2;
    uint32_t expected;
  } cases[] = {{6, 0x00FFFF}, {7, 0xFF00FF}, {11, kRed}, {9, kBlack}, {15, 0xFF00FF}, {13, kBlue}};
  for (const Case &c : cases) {
    MetafileBuilder builder = WithNullPen(20, 20);
    builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 20, 20);
    builder.solidBrush(ColourRef(0, 0, 255)).select(2).record(Wmf::SetRop2, {c.rop2});
    Played played = PlayMetafile(builder.rectangle(5, 5, 15, 15).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_TRUE(played.opaqueAt(10, 10, c.expected)) << "R2 " << c.rop2 << std::hex << " gives " << played.picture.at(10, 10);
    EXPECT_TRUE(played.opaqueAt(2, 2, kRed));
  }
}

TEST(Shapes, RectanglesLeaveOutTheirRightAndBottomEdge) {
  for (bool withPen : {true, false}) {
    MetafileBuilder builder = MetafileBuilder::Placeable(20, 20);
    if (withPen)
      builder.pen(0, 1, ColourRef(255, 0, 0)).select(0);
    else
      builder.nullPen().select(0);
    Played played = PlayMetafile(builder.solidBrush(ColourRef(0, 0, 255)).select(1).rectangle(2, 2, 10, 10).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    int last = withPen ? 9 : 8; // without a pen the fill stops a pixel short, as in the Windows graphics interface
    EXPECT_TRUE(played.opaqueAt(last, 5, withPen ? kRed : kBlue)) << withPen;
    EXPECT_TRUE(played.transparentAt(last + 1, 5)) << withPen;
    EXPECT_TRUE(played.opaqueAt(5, last, withPen ? kRed : kBlue)) << withPen;
    EXPECT_TRUE(played.opaqueAt(2, 5, withPen ? kRed : kBlue)) << withPen;
    EXPECT_TRUE(played.opaqueAt(5, 5, kBlue)) << withPen;
  }
}

TEST(Shapes, FloodFillsUpToTheBorderOrOverTheSurface) {
  for (bool surface : {false, true}) {
    MetafileBuilder builder = MetafileBuilder::Placeable(30, 30);
    builder.pen(0, 1, ColourRef(255, 0, 0)).select(0).solidBrush(ColourRef(0, 255, 0)).select(1);
    builder.rectangle(5, 5, 25, 25).record(Wmf::DeleteObject, {1}).solidBrush(ColourRef(0, 0, 255)).select(1);
    if (surface) // the green inside
      builder.record(Wmf::ExtFloodFill, Words({1}) + Dword(ColourRef(0, 255, 0)) + Words({15, 15}));
    else // everything inside the red border
      builder.record(Wmf::FloodFill, Dword(ColourRef(255, 0, 0)) + Words({15, 15}));
    Played played = PlayMetafile(builder.bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_TRUE(played.opaqueAt(15, 15, kBlue)) << surface;
    EXPECT_TRUE(played.opaqueAt(5, 15, kRed)) << surface;
    EXPECT_TRUE(played.transparentAt(2, 2)) << surface;
  }
}

// Each pixel a flood fill takes is charged: fills that cover the picture more than four times over
// in one pass are refused, however few records ask for them (a few hundred such fills of a large
// picture used to take minutes).
TEST(Shapes, FloodFillsAreChargedForThePixelsTheyFill) {
  for (int fills : {4, 5}) {
    MetafileBuilder builder = WithNullPen(64, 64);
    builder.solidBrush(ColourRef(0, 0, 255)).select(1);
    for (int i = 0; i < fills; ++i) // no pixel has the border colour: each fill takes the whole picture
      builder.record(Wmf::FloodFill, Dword(ColourRef(1, 2, 3)) + Words({10, 10}));
    Played played = PlayMetafile(builder.bytes());
    if (fills == 4) {
      ASSERT_EQ(played.status, 0) << played.error;
      EXPECT_TRUE(played.opaqueAt(63, 63, kBlue));
    } else {
      EXPECT_EQ(played.status, PXCODEC_ERROR_LIMIT);
      EXPECT_EQ(played.error, "the metafile's flood fills cover more than 4 times its picture");
    }
  }
}

// A white and black checked DIB of one bit a pixel, whose top-left pixel is white.
std::string CheckedDib(int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (i % size_t(width) + i / size_t(width)) % 2 == 0 ? kWhite : kBlack;
  return Dib(width, height, 1, pixels);
}

// A record's bitmap is decoded once for every pass and charged to the memory limit while the
// conversion keeps it: 1 MiB of indexes and 4 MiB of colours for this one (it used to be decoded
// again on every pass, and a huge one drawn into a pixel took gigabytes).
TEST(Bitmaps, EachRecordsBitmapIsDecodedOnceAndChargedToTheMemoryLimit) {
  for (int records : {1, 2}) {
    MetafileBuilder builder = WithNullPen(16, 16);
    for (int i = 0; i < records; ++i)
      builder.stretchDib(0, 0, 16, 16, Wmf::kSrcCopy, CheckedDib(1024, 1024));
    PxCodecSetMemoryLimit(8 << 20);
    Played played = PlayMetafile(builder.bytes());
    PxCodecSetMemoryLimit(0);
    if (records == 1) {
      EXPECT_EQ(played.status, 0) << played.error;
    } else {
      EXPECT_EQ(played.status, PXCODEC_ERROR_LIMIT);
      EXPECT_EQ(played.error, "a bitmap in a metafile record would take 5 MiB, more than the memory limit of 3 MiB");
    }
  }
}

// The picture is played over white and over black at once, four bytes a pixel each.
TEST(Bitmaps, ThePlayedPictureIsHeldWithinTheMemoryLimit) {
  MetafileBuilder builder = WithNullPen(512, 512);
  builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 512, 512);
  PxCodecSetMemoryLimit(1 << 20);
  Played played = PlayMetafile(builder.bytes());
  PxCodecSetMemoryLimit(0);
  EXPECT_EQ(played.status, PXCODEC_ERROR_LIMIT);
  EXPECT_EQ(played.error, "the metafile's picture with its bitmaps would take 2 MiB, more than the memory limit of 1 MiB");
}

// A pattern repeats from the picture's corner, so only as much of its bitmap as the picture is
// decoded: this one whole would take 20 MiB.
TEST(Bitmaps, APatternBrushDecodesOnlyWhatThePictureShows) {
  MetafileBuilder builder = WithNullPen(16, 16);
  builder.record(Wmf::DibCreatePatternBrush, Words({5, 0}) + CheckedDib(4096, 1024)).select(1).rectangle(0, 0, 17, 17);
  PxCodecSetMemoryLimit(8 << 20);
  Played played = PlayMetafile(builder.bytes());
  PxCodecSetMemoryLimit(0);
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(0, 0, kWhite));
  EXPECT_TRUE(played.opaqueAt(1, 0, kBlack));
  EXPECT_TRUE(played.opaqueAt(15, 15, kWhite));
}

TEST(Shapes, PieRunsCounterClockwiseFromStartToEnd) {
  MetafileBuilder builder = WithNullPen(40, 40);
  builder.solidBrush(ColourRef(255, 0, 0)).select(1);
  Played played = PlayMetafile(builder.record(Wmf::Pie, {0, 20, 20, 40, 40, 40, 0, 0}).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(28, 12, kRed)) << "the quadrant from 3 to 12 o'clock";
  EXPECT_TRUE(played.transparentAt(12, 12));
  EXPECT_TRUE(played.transparentAt(28, 28));
}

TEST(Shapes, PolyFillModeDecidesWhetherNestedPolygonsLeaveAHole) {
  for (int mode : {1, 2}) { // ALTERNATE, WINDING
    MetafileBuilder builder = WithNullPen(40, 40);
    builder.solidBrush(ColourRef(255, 0, 0)).select(1).record(Wmf::SetPolyFillMode, {mode});
    builder.record(Wmf::PolyPolygon, {2, 4, 4, 0, 0, 40, 0, 40, 40, 0, 40, 10, 10, 30, 10, 30, 30, 10, 30});
    Played played = PlayMetafile(builder.bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_TRUE(played.opaqueAt(5, 5, kRed));
    EXPECT_EQ(played.transparentAt(20, 20), mode == 1) << "mode " << mode;
  }
}

// Brushes in slots 1 (red) and 2 (blue) after the null pen in slot 0.
MetafileBuilder WithTwoBrushes() {
  MetafileBuilder builder = WithNullPen(10, 10);
  builder.solidBrush(ColourRef(255, 0, 0)).solidBrush(ColourRef(0, 0, 255));
  return builder;
}

uint32_t ColourAfter(MetafileBuilder builder) {
  Played played = PlayMetafile(builder.rectangle(0, 0, 10, 10).bytes());
  EXPECT_EQ(played.status, 0) << played.error;
  return played.status == 0 ? played.picture.at(5, 5) & 0xFFFFFF : 0xDEADBEEF;
}

TEST(DeviceContext, RestoreDcTakesRelativeAndAbsoluteLevelsAndIgnoresOnesPastTheBottom) {
  MetafileBuilder relative = WithTwoBrushes();
  relative.select(1).record(Wmf::SaveDc, {}).select(2).record(Wmf::RestoreDc, {-1});
  EXPECT_EQ(ColourAfter(relative), kRed);

  MetafileBuilder absolute = WithTwoBrushes();
  absolute.select(1).record(Wmf::SaveDc, {}).select(2).record(Wmf::SaveDc, {}).record(Wmf::RestoreDc, {1});
  EXPECT_EQ(ColourAfter(absolute), kRed);

  MetafileBuilder pastTheBottom = WithTwoBrushes();
  pastTheBottom.select(1).record(Wmf::SaveDc, {}).select(2).record(Wmf::RestoreDc, {-2}).record(Wmf::RestoreDc, {5});
  EXPECT_EQ(ColourAfter(pastTheBottom), kBlue);

  MetafileBuilder popped = WithTwoBrushes(); // a restored level is gone: the next RestoreDC(-1) finds none
  popped.select(1).record(Wmf::SaveDc, {}).record(Wmf::RestoreDc, {-1}).select(2).record(Wmf::RestoreDc, {-1});
  EXPECT_EQ(ColourAfter(popped), kBlue);
}

TEST(DeviceContext, SelectingADeletedOrMissingObjectChangesNothing) {
  MetafileBuilder deleted = WithTwoBrushes();
  deleted.select(1).record(Wmf::DeleteObject, {2}).select(2).select(500).record(Wmf::DeleteObject, {400});
  EXPECT_EQ(ColourAfter(deleted), kRed);

  MetafileBuilder inUse = WithTwoBrushes(); // a selected brush that is deleted still paints
  inUse.select(1).record(Wmf::DeleteObject, {1});
  EXPECT_EQ(ColourAfter(inUse), kRed);
}

TEST(DeviceContext, NewObjectsTakeTheLowestFreeSlot) {
  MetafileBuilder builder = WithTwoBrushes();
  builder.solidBrush(ColourRef(255, 255, 255)).record(Wmf::DeleteObject, {1}).record(Wmf::DeleteObject, {2});
  builder.solidBrush(ColourRef(0, 255, 0)).select(1);
  EXPECT_EQ(ColourAfter(builder), kGreen);
}

TEST(Pens, DashedPenLeavesGapsTransparentOrInTheBackgroundColour) {
  for (int mode : {Wmf::kTransparent, Wmf::kOpaque}) {
    MetafileBuilder builder = MetafileBuilder::Placeable(100, 10);
    builder.pen(kDash, 1, ColourRef(255, 0, 0)).select(0).record(Wmf::SetBkMode, {mode});
    Played played = PlayMetafile(builder.record(Wmf::MoveTo, {5, 0}).record(Wmf::LineTo, {5, 100}).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    int red = 0, gaps = 0;
    for (int x = 0; x < 90; ++x) {
      red += played.opaqueAt(x, 5, kRed);
      gaps += mode == Wmf::kOpaque ? played.opaqueAt(x, 5, kWhite) : played.transparentAt(x, 5);
    }
    EXPECT_GT(red, 40);
    EXPECT_GT(gaps, 10) << "the dashes have gaps";
    EXPECT_EQ(red + gaps, 90);
  }
}

// Windows draws a metafile's pen wider than one pixel solid whatever its style; a thick dashed bar
// used to come out as a row of squares.
TEST(Pens, DashedPenWiderThanAPixelDrawsSolid) {
  MetafileBuilder builder = MetafileBuilder::Placeable(100, 20);
  builder.pen(kDash | kFlatCap, 6, ColourRef(255, 0, 0)).select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
  Played played = PlayMetafile(builder.record(Wmf::MoveTo, {10, 5}).record(Wmf::LineTo, {10, 95}).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  for (int x = 5; x < 95; ++x)
    ASSERT_TRUE(played.opaqueAt(x, 10, kRed)) << x;
}

TEST(Pens, WidthsThatMapUnderTwoPixelsDrawOnePixel) {
  struct Case {
    int windowExtent, penWidth, pixels;
  } cases[] = {{2, 0, 1}, {200, 1, 1}, {4, 1, 5}}; // 10, 0.1 and 5 pixels to a unit
  for (const Case &c : cases) {
    MetafileBuilder builder = MetafileBuilder::Placeable(20, 20);
    builder.record(Wmf::SetWindowExt, {c.windowExtent, c.windowExtent});
    builder.pen(0, c.penWidth, ColourRef(255, 0, 0)).select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
    int middle = c.windowExtent / 2;
    Played played = PlayMetafile(builder.record(Wmf::MoveTo, {middle, 0}).record(Wmf::LineTo, {middle, c.windowExtent}).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    int rows = 0;
    for (int y = 0; y < 20; ++y)
      rows += played.opaqueAt(5, y, kRed);
    EXPECT_EQ(rows, c.pixels) << "window extent " << c.windowExtent << ", width " << c.penWidth;
  }
}

TEST(Text, EscapementRotatesTheString) {
  for (int escapement : {0, 900}) {
    MetafileBuilder builder = MetafileBuilder::Placeable(100, 100);
    builder.font(-16, escapement, "Arial").select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
    Played played = PlayMetafile(builder.textOut(40, 80, "WWWWWW").bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    Box ink = InkOf(played.picture);
    if (escapement == 0) {
      EXPECT_GT(ink.width(), 2 * ink.height());
      EXPECT_GE(ink.left, 39);
    } else { // counter-clockwise: the string runs up from the reference point
      EXPECT_GT(ink.height(), 2 * ink.width());
      EXPECT_LE(ink.bottom, 81);
      EXPECT_LT(ink.top, 40);
    }
  }
}

TEST(Text, AlignmentPutsTheReferencePointAtTheRightOrBottom) {
  MetafileBuilder builder = MetafileBuilder::Placeable(200, 100);
  builder.font(-20, 0, "Arial").select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
  builder.record(Wmf::SetTextAlign, {2 | 8}); // TA_RIGHT | TA_BOTTOM
  Played played = PlayMetafile(builder.textOut(150, 60, "Hello").bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  Box ink = InkOf(played.picture);
  EXPECT_LE(ink.right, 150);
  EXPECT_GE(ink.right, 140);
  EXPECT_LE(ink.bottom, 60);
  EXPECT_GE(ink.bottom, 50);
}

TEST(Text, UpdateCpWritesOnFromWhereTheLastStringEnded) {
  Box inks[2];
  for (int split : {0, 1}) {
    MetafileBuilder builder = MetafileBuilder::Placeable(200, 60);
    builder.font(-20, 0, "Arial").select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
    builder.record(Wmf::SetTextAlign, {1}).record(Wmf::MoveTo, {40, 10}); // TA_UPDATECP, y, x
    if (split)
      builder.textOut(0, 0, "HH").textOut(0, 0, "HH");
    else
      builder.textOut(0, 0, "HHHH");
    Played played = PlayMetafile(builder.bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    inks[split] = InkOf(played.picture);
  }
  EXPECT_GE(inks[0].left, 10);
  EXPECT_NEAR(inks[1].left, inks[0].left, 1);
  EXPECT_NEAR(inks[1].right, inks[0].right, 1);
}

TEST(Text, ExtTextOutOpaquesAndClipsToItsBox) {
  MetafileBuilder builder = MetafileBuilder::Placeable(100, 40);
  builder.font(-30, 0, "Arial").select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
  builder.record(Wmf::SetBkColor, Dword(ColourRef(0, 255, 0)));
  // ETO_OPAQUE | ETO_CLIPPED, box 0,0-50,40, then the string
  builder.record(Wmf::ExtTextOut, Words({5, 5, 8, 6, 0, 0, 50, 40}) + "MMMMMMMM");
  Played played = PlayMetafile(builder.bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(2, 2, kGreen)) << "opaqued";
  Box ink = InkOf(played.picture);
  EXPECT_EQ(ink.right, 49) << "clipped";
}

TEST(Text, OpaqueBackgroundFillsTheCell) {
  MetafileBuilder builder = MetafileBuilder::Placeable(100, 40);
  builder.font(-20, 0, "Arial").select(0).record(Wmf::SetBkColor, Dword(ColourRef(0, 255, 0)));
  Played played = PlayMetafile(builder.textOut(5, 5, "i i").bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(12, 15, kGreen)) << "between the letters";
  EXPECT_TRUE(played.transparentAt(90, 15));
}

TEST(Mapping, WindowWithYUpwardsIsFlipped) {
  MetafileBuilder builder = WithNullPen(100, 100);
  builder.record(Wmf::SetWindowOrg, {100, 0}).record(Wmf::SetWindowExt, {-100, 100});
  Played played = PlayMetafile(builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 50, 50).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(10, 90, kRed));
  EXPECT_TRUE(played.transparentAt(10, 10));
}

TEST(Mapping, MapModesScaleAsTheirUnitsOrKeepTheAspect) {
  struct Case {
    const char *name;
    int mode, extentX, extentY;
    int right, bottom; // of a rectangle from the origin, logical
    Point inside, outside;
  } cases[] = {{"MM_ANISOTROPIC stretches each axis", 8, 100, 50, 50, 25, {90, 90}, {110, 50}},
               {"MM_ISOTROPIC keeps the aspect", 7, 100, 50, 50, 25, {90, 45}, {50, 60}},
               {"MM_LOMETRIC: 254 units an inch, y up", 2, 1, 1, 254, -254, {94, 94}, {98, 50}},
               {"MM_TEXT: a unit is a pixel", 1, 1, 1, 100, 160, {90, 150}, {110, 50}}};
  for (const Case &c : cases) {
    MetafileBuilder builder = WithNullPen(200, 200);
    builder.record(Wmf::SetMapMode, {c.mode}).record(Wmf::SetWindowOrg, {0, 0});
    builder.record(Wmf::SetWindowExt, {c.extentY, c.extentX});
    Played played = PlayMetafile(builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, c.right, c.bottom).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_TRUE(played.opaqueAt(c.inside.x, c.inside.y, kRed)) << c.name;
    EXPECT_TRUE(played.transparentAt(c.outside.x, c.outside.y)) << c.name;
  }
}

TEST(Mapping, PlainMetafileIsSizedByItsWindowExtent) {
  MetafileBuilder builder = MetafileBuilder::Plain();
  builder.record(Wmf::SetMapMode, {8}).record(Wmf::SetWindowOrg, {-10, -20}).record(Wmf::SetWindowExt, {30, 40});
  builder.nullPen().select(0).solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(-20, -10, 0, 0);
  Played played = PlayMetafile(builder.bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_EQ(played.picture.width, 40);
  EXPECT_EQ(played.picture.height, 30);
  EXPECT_TRUE(played.opaqueAt(5, 5, kRed));
  EXPECT_TRUE(played.transparentAt(30, 20));
}

// Without a placeable header a picture is sized as a screen program shows it: at 96 dpi in a mode with
// a physical unit, otherwise at its window extent shrunk to 1024 pixels on the longer side (it used
// to be one pixel per unit, up to 8192 pixels wide). The drawing fills the picture it is shrunk to.
// A file's viewport origin moves what follows by its share of the viewport extent the file states
// (here 200 units across the 100-pixel frame), or by logical units when it states none; the viewport
// records used to be passed over.
TEST(Mapping, ViewportOriginMovesTheDrawing) {
  for (bool stated : {true, false}) {
    MetafileBuilder builder = WithNullPen(100, 100);
    if (stated)
      builder.record(Wmf::SetViewportExt, {200, 200});
    int units = stated ? 40 : 20;
    builder.record(Wmf::SetViewportOrg, {0, units}).record(Wmf::OffsetViewportOrg, {units, 0});
    Played played = PlayMetafile(builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 10, 10).bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_TRUE(played.opaqueAt(25, 25, kRed)) << stated;
    EXPECT_TRUE(played.transparentAt(5, 5)) << stated;
  }
}

TEST(Mapping, PlainMetafileIsSizedAsAScreenProgramShowsIt) {
  struct Case {
    int mapMode, extentX, extentY, width, height;
  } cases[] = {{0, 8192, 608, 1024, 76},   {8, 3000, 4000, 768, 1024}, {7, 2048, 2048, 1024, 1024},
               {8, 800, 600, 800, 600},    {3, 2540, -1270, 96, 48},   {6, 1440, -720, 96, 48},
               {1, 50, 20, 50, 20}}; // MM_TEXT ignores the extent: the bounds of the drawing
  for (const Case &c : cases) {
    MetafileBuilder builder = MetafileBuilder::Plain();
    if (c.mapMode != 0)
      builder.record(Wmf::SetMapMode, {c.mapMode});
    builder.record(Wmf::SetWindowOrg, {0, 0}).record(Wmf::SetWindowExt, {c.extentY, c.extentX});
    builder.nullPen().select(0).solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, c.extentX, c.extentY);
    Played played = PlayMetafile(builder.bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    EXPECT_EQ(played.picture.width, c.width) << "map mode " << c.mapMode << ", extent " << c.extentX;
    EXPECT_EQ(played.picture.height, c.height) << "map mode " << c.mapMode << ", extent " << c.extentX;
    EXPECT_TRUE(played.opaqueAt(c.width - 2, c.height - 2, kRed)) << "map mode " << c.mapMode;
  }
}

TEST(Mapping, PlainMetafileWithoutExtentTakesTheBoundsOfItsDrawing) {
  MetafileBuilder builder = MetafileBuilder::Plain();
  builder.nullPen().select(0).solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(100, 200, 130, 210);
  Played played = PlayMetafile(builder.bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_NEAR(played.picture.width, 30, 1);
  EXPECT_NEAR(played.picture.height, 10, 1);
  EXPECT_TRUE(played.opaqueAt(15, 5, kRed));
}

TEST(Transparency, UndrawnPixelsAreTransparentAndOpaquePicturesStay24Bit) {
  MetafileBuilder partly = WithNullPen(20, 20);
  Played part = PlayMetafile(partly.solidBrush(ColourRef(0, 0, 255)).select(1).rectangle(5, 5, 15, 15).bytes());
  ASSERT_EQ(part.status, 0) << part.error;
  EXPECT_EQ(part.bitsPerPixel, 32);
  EXPECT_TRUE(part.transparentAt(1, 1));
  EXPECT_TRUE(part.opaqueAt(10, 10, kBlue));

  MetafileBuilder wholly = WithNullPen(20, 20);
  Played whole = PlayMetafile(wholly.solidBrush(ColourRef(0, 0, 255)).select(1).rectangle(0, 0, 21, 21).bytes());
  ASSERT_EQ(whole.status, 0) << whole.error;
  EXPECT_EQ(whole.bitsPerPixel, 24);
}

struct BadFile {
  const char *name;
  std::string bytes;
  int status;
};

std::vector<BadFile> BadFiles() {
  MetafileBuilder good = WithNullPen(10, 10);
  good.rectangle(0, 0, 5, 5);
  std::string complete = good.bytes();
  MetafileBuilder polygon = WithNullPen(10, 10);
  polygon.record(Wmf::Polygon, {1000, 1, 1});
  MetafileBuilder zeroSize = WithNullPen(10, 10);
  std::string zero = zeroSize.bytes(false) + Dword(0) + Words({Wmf::Rectangle});
  MetafileBuilder text = WithNullPen(10, 10);
  text.record(Wmf::ExtTextOut, {0, 0, 500, 0, 'a'});
  MetafileBuilder region = WithNullPen(10, 10);
  region.record(Wmf::CreateRegion, Words({0, 6, 0, 0, 0, 50, 100, 0, 0, 10, 10}) + Words({2, 0, 10}));
  MetafileBuilder dib = WithNullPen(10, 10);
  dib.stretchDib(0, 0, 10, 10, Wmf::kSrcCopy, Dib(4, 4, 24, std::vector<uint32_t>(16, 0)).substr(0, 60));
  return {
      {"text", "this is not a metafile", PXCODEC_ERROR_FORMAT},
      {"empty", "", PXCODEC_ERROR_FORMAT},
      {"truncated in a record", complete.substr(0, complete.size() - 10), PXCODEC_ERROR_TRUNCATED},
      {"truncated in the header", complete.substr(0, 30), PXCODEC_ERROR_TRUNCATED},
      {"record of zero words", zero, PXCODEC_ERROR_MALFORMED},
      {"polygon with more points than its record", polygon.bytes(), PXCODEC_ERROR_MALFORMED},
      {"string longer than its record", text.bytes(), PXCODEC_ERROR_MALFORMED},
      {"region scans past its record", region.bytes(), PXCODEC_ERROR_MALFORMED},
      {"bitmap cut short", dib.bytes(), PXCODEC_ERROR_TRUNCATED},
      {"picture over the size limit", MetafileBuilder::Placeable(30000, 10).bytes(), PXCODEC_ERROR_LIMIT},
      {"empty bounding box", MetafileBuilder::Placeable(0, 10).bytes(), PXCODEC_ERROR_MALFORMED},
  };
}

TEST(BadFiles, FailWithTheirStatusAndAReasonAndLeaveTheOutputAlone) {
  for (const BadFile &bad : BadFiles()) {
    TemporaryFolder folder;
    WriteFile(folder / "in.wmf", bad.bytes);
    WriteFile(folder / "out.bmp", "old");
    EXPECT_EQ(WMFToBitmap((folder / "in.wmf").c_str(), (folder / "out.bmp").c_str()), bad.status) << bad.name;
    EXPECT_NE(std::string(PxCodecLastError()), "") << bad.name;
    EXPECT_EQ(ReadFile(folder / "out.bmp"), "old") << bad.name;
  }
}

// Each limit just past: the picture's side, the picture's pixels for the file's size, the objects alive
// at once, the clip region's rectangles and the pixels drawn in all.
std::vector<BadFile> FilesPastTheLimits() {
  MetafileBuilder objects = WithNullPen(10, 10);
  for (int i = 0; i < 65535; ++i)
    objects.solidBrush(0);
  MetafileBuilder clip = WithNullPen(20000, 10);
  for (int i = 0; i < 8192; ++i) // each hole adds a rectangle to its band of the region
    for (int top : {0, 2})
      clip.record(Wmf::ExcludeClipRect, {top + 1, 2 * i + 1, top, 2 * i});
  // An escape that the player skips makes the file large enough to be believed at 16000x16000.
  MetafileBuilder drawing = WithNullPen(16000, 16000);
  drawing.record(Wmf::Escape, std::string(130000, '\0')).solidBrush(ColourRef(1, 2, 3)).select(1);
  for (int i = 0; i < 21; ++i)
    drawing.rectangle(0, 0, 16000, 16000);
  return {{"a side of 20001 pixels", MetafileBuilder::Placeable(20001, 10).bytes(), PXCODEC_ERROR_LIMIT},
          {"a few bytes declaring 8000x8000 pixels", MetafileBuilder::Placeable(8000, 8000).bytes(), PXCODEC_ERROR_LIMIT},
          {"65536 objects", objects.bytes(), PXCODEC_ERROR_LIMIT},
          {"a clip region of 16385 rectangles", clip.bytes(), PXCODEC_ERROR_LIMIT},
          {"21 fills of the largest picture", drawing.bytes(), PXCODEC_ERROR_LIMIT}};
}

TEST(BadFiles, FilesPastTheLimitsFailAsOverTheLimit) {
  for (const BadFile &bad : FilesPastTheLimits()) {
    Played played = PlayMetafile(bad.bytes);
    EXPECT_EQ(played.status, bad.status) << bad.name << ": " << played.error;
  }
}

// The records before a cut are drawn and the cut is a warning; the whole file used to be refused.
TEST(BadFiles, RecordCutShortByTheEndOfTheFileKeepsThePictureDrawnBeforeIt) {
  MetafileBuilder builder = WithNullPen(10, 10);
  builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 10, 10).rectangle(0, 0, 5, 5);
  std::string cut = builder.bytes(false);
  cut.resize(cut.size() - 4);
  Played played = PlayMetafile(cut);
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(5, 5, kRed));
  TemporaryFolder folder;
  WriteFile(folder / "in.wmf", cut);
  pxcodec::EnsureGuiApplication();
  pxcodec::WmfRecordReader reader((folder / "in.wmf").c_str());
  pxcodec::PlayFrame frame{{0, 0}, {10, 10}, 10, 10};
  pxcodec::WmfPlayer player(reader, frame, pxcodec::CodecSettings{});
  pxcodec::Measurement measurement = player.measure();
  ASSERT_EQ(measurement.warnings.size(), 1u);
  EXPECT_NE(measurement.warnings[0].find("ends inside a record"), std::string::npos);
}

TEST(BadFiles, MissingEofRecordKeepsThePictureDrawnSoFar) {
  MetafileBuilder builder = WithNullPen(10, 10);
  Played played = PlayMetafile(builder.solidBrush(ColourRef(255, 0, 0)).select(1).rectangle(0, 0, 10, 10).bytes(false));
  ASSERT_EQ(played.status, 0) << played.error;
  EXPECT_TRUE(played.opaqueAt(5, 5, kRed));
}

} // namespace
