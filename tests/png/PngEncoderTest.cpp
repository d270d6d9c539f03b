#include "Pictures.h"
#include "BitmapToPng.h"
#include "PngTestFiles.h"
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

namespace {

using pxcodec::PixelLayout;
using pxcodec::Rgba;

RgbaPicture MakePicture(uint32_t width, uint32_t height, PixelLayout layout,
                        const std::function<Rgba(uint32_t, uint32_t)> &pixelAt) {
  RgbaPicture picture;
  picture.format.width = width;
  picture.format.height = height;
  picture.format.layout = layout;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      picture.pixels.push_back(pixelAt(x, y));
  if (layout == PixelLayout::Indexed8)
    for (const Rgba &pixel : picture.pixels)
      if (std::find(picture.format.palette.begin(), picture.format.palette.end(), pixel) == picture.format.palette.end())
        picture.format.palette.push_back(pixel);
  return picture;
}

Rgba Grey(uint8_t level, uint8_t alpha = 255) { return Rgba{level, level, level, alpha}; }

// A colour for every position, so that a picture has more colours than a palette holds.
Rgba Many(uint32_t x, uint32_t y) { return Rgba{uint8_t(x * 9), uint8_t(y * 5), uint8_t(x ^ y), 255}; }

// Where Qt shows a pixel fully transparent its colour is not compared.
bool ShowsSamePixels(const TestPicture &shown, const RgbaPicture &picture) {
  if (shown.width != int(picture.format.width) || shown.height != int(picture.format.height))
    return false;
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const Rgba &p = picture.pixels[i];
    uint32_t expected = uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    if (shown.pixels[i] != expected && !(p.a == 0 && shown.pixels[i] >> 24 == 0))
      return false;
  }
  return true;
}

std::string EncodeToPng(const TemporaryFolder &folder, const RgbaPicture &picture) {
  WriteBitmap(folder / "in.bmp", picture);
  EXPECT_EQ(BitmapFileToPNG((folder / "in.bmp").c_str(), (folder / "out.png").c_str()), PXCODEC_OK)
      << PxCodecLastError();
  return folder / "out.png";
}

// Both pictures' pixels, read back from bitmaps, are equal to the last bit (colour under full
// transparency included).
void ExpectSameBitmapPixels(const std::string &a, const std::string &b) {
  RgbaPicture first = ReadBitmap(a), second = ReadBitmap(b);
  ASSERT_EQ(first.format.width, second.format.width);
  ASSERT_EQ(first.format.height, second.format.height);
  EXPECT_TRUE(first.pixels == second.pixels);
}

TEST(PngEncoder, ChoosesTheSmallestExactEncoding) {
  struct Case {
    const char *what;
    RgbaPicture picture;
    int colourType, bitDepth;
    std::string transparency; // the tRNS chunk's data, "" for none
  };
  auto opaqueKeyed = [](uint32_t x, uint32_t y) { return (x + y) % 7 == 3 ? Rgba{1, 2, 3, 0} : Many(x, y); };
  const Case cases[] = {
      {"grey levels", MakePicture(40, 30, PixelLayout::Rgb24, [](uint32_t x, uint32_t y) { return Grey(uint8_t(x * 7 + y * 3)); }), 0, 8, ""},
      {"black and white", MakePicture(40, 30, PixelLayout::Rgb24, [](uint32_t x, uint32_t y) { return Grey((x + y) % 2 ? 255 : 0); }), 0, 1, ""},
      {"four greys", MakePicture(40, 30, PixelLayout::Rgb24, [](uint32_t x, uint32_t) { return Grey(uint8_t(85 * (x % 4))); }), 0, 2, ""},
      {"grey palette bitmap", MakePicture(40, 30, PixelLayout::Indexed8, [](uint32_t x, uint32_t) { return Grey(uint8_t(17 * (x % 16))); }), 0, 4, ""},
      {"three colours", MakePicture(40, 30, PixelLayout::Rgb24, [](uint32_t x, uint32_t y) { return Rgba{uint8_t(x % 3 == 0 ? 255 : 0), uint8_t(y % 3 == 1 ? 200 : 0), 9, 255}; }), 3, 2, ""},
      {"opaque alpha bitmap", MakePicture(40, 30, PixelLayout::Rgba32, Many), 2, 8, ""},
      {"one transparent colour", MakePicture(40, 30, PixelLayout::Rgba32, opaqueKeyed), 2, 8, std::string("\0\1\0\2\0\3", 6)},
      {"transparent colour also opaque above", MakePicture(40, 30, PixelLayout::Rgba32, [&](uint32_t x, uint32_t y) { return x == 0 && y == 0 ? Rgba{1, 2, 3, 255} : opaqueKeyed(x, y); }), 6, 8, ""},
      {"soft alpha", MakePicture(40, 30, PixelLayout::Rgba32, [](uint32_t x, uint32_t y) { Rgba c = Many(x, y); c.a = uint8_t(x * 6); return c; }), 6, 8, ""},
      {"few colours with alpha", MakePicture(40, 30, PixelLayout::Rgba32, [](uint32_t x, uint32_t) { const Rgba colours[] = {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 128}, {9, 9, 9, 255}}; return colours[x % 5]; }), 3, 4, std::string("\0\x80", 2)},
      {"grey with a transparent level", MakePicture(40, 30, PixelLayout::Rgba32, [](uint32_t x, uint32_t y) { return x == y ? Grey(77, 0) : Grey(uint8_t(x * 6 == 77 ? 78 : x * 6)); }), 0, 8, std::string("\0\x4D", 2)},
      {"grey with soft alpha", MakePicture(40, 30, PixelLayout::Rgba32, [](uint32_t x, uint32_t y) { return Grey(uint8_t(x * 6), uint8_t(y * 8 + x)); }), 4, 8, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder folder;
    std::string png = EncodeToPng(folder, c.picture);
    PngInfo info = ReadPngInfo(ReadFile(png));
    EXPECT_EQ(info.colourType, c.colourType);
    EXPECT_EQ(info.bitDepth, c.bitDepth);
    EXPECT_EQ(info.has("PLTE"), c.colourType == 3);
    EXPECT_EQ(info.chunk("tRNS"), c.transparency);
    EXPECT_TRUE(ShowsSamePixels(LoadWithQt(png), c.picture));
    ASSERT_EQ(PNGFileToBitmap(png.c_str(), (folder / "back.bmp").c_str()), PXCODEC_OK);
    ExpectSameBitmapPixels(folder / "in.bmp", folder / "back.bmp");
  }
}

TEST(PngEncoder, KeepsTheResolution) {
  TemporaryFolder folder;
  RgbaPicture picture = MakePicture(8, 8, PixelLayout::Rgb24, Many);
  picture.format.pixelsPerMetreX = 3780;
  picture.format.pixelsPerMetreY = 2835;
  PngInfo info = ReadPngInfo(ReadFile(EncodeToPng(folder, picture)));
  EXPECT_EQ(info.chunk("pHYs"), std::string("\0\0\x0E\xC4\0\0\x0B\x13\1", 9));
}

// Noise and flat areas in bands, so that the pieces take both the fast and the strong compression;
// whichever comes first decides how the picture is cut.
RgbaPicture LargeMixedPicture(bool noiseFirst) {
  std::mt19937 random(3);
  return MakePicture(1500, 1200, PixelLayout::Rgb24, [&](uint32_t x, uint32_t y) {
    bool noise = (y < 600) == noiseFirst;
    return noise ? Rgba{uint8_t(random()), uint8_t(x), uint8_t(random() % 8), 255} : Rgba{uint8_t(x / 100 * 20), 40, 200, 255};
  });
}

TEST(PngEncoder, WritesTheSameBytesWhateverTheNumberOfThreads) {
  for (bool noiseFirst : {true, false}) {
    SCOPED_TRACE(noiseFirst ? "noise first" : "flat first");
    TemporaryFolder folder;
    RgbaPicture picture = LargeMixedPicture(noiseFirst);
    WriteBitmap(folder / "in.bmp", picture);
    std::string first;
    for (unsigned threads : {1u, 2u, 3u, 9u}) {
      SCOPED_TRACE(threads);
      pxcodec::ConvertBitmapToPng((folder / "in.bmp").c_str(), (folder / "out.png").c_str(), {.threads = threads});
      std::string bytes = ReadFile(folder / "out.png");
      if (first.empty())
        first = bytes;
      EXPECT_TRUE(bytes == first);
    }
    EXPECT_TRUE(ShowsSamePixels(LoadWithQt(folder / "out.png"), picture));
  }
}

// Repeating patterns have few runs of one byte but many repeated strings, so the default effort must
// still find them worth the strongest level; noise gets the fast ways and packs as the strongest does.
TEST(PngEncoder, PacksPatternsAndNoiseAboutAsSmallAsTheStrongestEffort) {
  std::mt19937 random(5);
  const std::pair<const char *, RgbaPicture> cases[] = {
      {"pattern", MakePicture(1600, 1200, PixelLayout::Rgb24, [](uint32_t x, uint32_t y) { return Many(x % 37, y % 23); })},
      {"palette pattern", MakePicture(1600, 1200, PixelLayout::Rgb24, [](uint32_t x, uint32_t y) { return Grey(uint8_t((x * 7 + y * 3) % 16 * 16 + 1)); })},
      {"noise", MakePicture(800, 600, PixelLayout::Rgb24, [&](uint32_t, uint32_t) { return Rgba{uint8_t(random()), uint8_t(random() % 16), 7, 255}; })},
  };
  for (const auto &[what, picture] : cases) {
    SCOPED_TRACE(what);
    TemporaryFolder folder;
    WriteBitmap(folder / "in.bmp", picture);
    pxcodec::ConvertBitmapToPng((folder / "in.bmp").c_str(), (folder / "strongest.png").c_str(),
                                {.pngEffort = pxcodec::kStrongestPngEffort});
    pxcodec::ConvertBitmapToPng((folder / "in.bmp").c_str(), (folder / "default.png").c_str(), {});
    double strongest = double(ReadFile(folder / "strongest.png").size());
    EXPECT_LT(double(ReadFile(folder / "default.png").size()), strongest * 1.05) << "strongest " << strongest;
    EXPECT_TRUE(ShowsSamePixels(LoadWithQt(folder / "default.png"), picture));
  }
}

TEST(PngEncoder, KeepsTransparencyFromPngThroughBitmapToPng) {
  for (const char *file : {"tbrn2c08.png", "tp1n3p08.png", "basi6a08.png"}) {
    SCOPED_TRACE(file);
    TemporaryFolder folder;
    std::string source = TestDataFolder() + "png/" + file;
    ASSERT_EQ(PNGFileToBitmap(source.c_str(), (folder / "in.bmp").c_str()), PXCODEC_OK);
    ASSERT_EQ(BitmapFileToPNG((folder / "in.bmp").c_str(), (folder / "out.png").c_str()), PXCODEC_OK);
    TestPicture original = LoadWithQt(source), copy = LoadWithQt(folder / "out.png");
    EXPECT_EQ(FirstDifference(original, copy), "");
    EXPECT_TRUE(std::any_of(copy.pixels.begin(), copy.pixels.end(), [](uint32_t p) { return p >> 24 == 0; }));
  }
}

// A fully transparent picture (a spacer, an empty canvas) used to come out opaque, its hidden colours
// shown, because the bitmap between the two stages was read as if its alpha had been left unset.
TEST(PngEncoder, KeepsAFullyTransparentPictureTransparent) {
  TemporaryFolder folder;
  std::string rows("\0\xFF\0\0\0\0\0\xFF\0", 9);
  WriteFile(folder / "clear.png", PngFile(2, 1, 8, 6, rows));
  ASSERT_EQ(PNGFileToBitmap((folder / "clear.png").c_str(), (folder / "in.bmp").c_str()), PXCODEC_OK)
      << PxCodecLastError();
  ASSERT_EQ(BitmapFileToPNG((folder / "in.bmp").c_str(), (folder / "out.png").c_str()), PXCODEC_OK)
      << PxCodecLastError();
  TestPicture copy = LoadWithQt(folder / "out.png");
  EXPECT_TRUE(std::all_of(copy.pixels.begin(), copy.pixels.end(), [](uint32_t p) { return p >> 24 == 0; }));
}

TEST(PngEncoder, FailsCleanlyOnBadInputOrOutput) {
  TemporaryFolder folder;
  WriteBitmap(folder / "good.bmp", MakePicture(50, 50, PixelLayout::Rgb24, Many));
  std::string good = ReadFile(folder / "good.bmp");
  WriteFile(folder / "short.bmp", good.substr(0, good.size() / 2));
  WriteFile(folder / "text.bmp", "plain text, not a bitmap");
  struct Case {
    std::string input, output;
    int status;
  };
  const Case cases[] = {
      {"short.bmp", folder / "out.png", PXCODEC_ERROR_TRUNCATED},
      {"text.bmp", folder / "out.png", PXCODEC_ERROR_FORMAT},
      {"missing.bmp", folder / "out.png", PXCODEC_ERROR_INPUT},
      {"good.bmp", folder / "no such folder/out.png", PXCODEC_ERROR_OUTPUT},
  };
  WriteFile(folder / "out.png", "older output");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(BitmapFileToPNG((folder / c.input).c_str(), c.output.c_str()), c.status);
    EXPECT_STRNE(PxCodecLastError(), "");
    EXPECT_EQ(ReadFile(folder / "out.png"), "older output");
  }
  size_t files = size_t(std::distance(std::filesystem::directory_iterator(folder.name()), std::filesystem::directory_iterator()));
  EXPECT_EQ(files, 4u);
}

// Every corpus picture this library reads survives bitmap -> PNG -> bitmap unchanged: PNGs are
// decoded to a bitmap first, bitmaps are taken as they are.
TEST(PngEncoder, CorpusPicturesSurviveARoundTrip) {
  std::string corpus = CorpusFolder();
  if (corpus.empty())
    GTEST_SKIP() << "the shared corpus is not there";
  TemporaryFolder folder;
  int tried = 0;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(corpus)) {
    std::string name = entry.path().string(), extension = entry.path().extension().string();
    if (extension != ".bmp" && extension != ".png")
      continue;
    std::string bitmap = extension == ".bmp" ? name : folder / "source.bmp";
    if (extension == ".png" && PNGFileToBitmap(name.c_str(), bitmap.c_str()) != PXCODEC_OK)
      continue;
    SCOPED_TRACE(name);
    if (BitmapFileToPNG(bitmap.c_str(), (folder / "out.png").c_str()) != PXCODEC_OK) {
      EXPECT_STRNE(PxCodecLastError(), ""); // a bitmap this library's reader does not take
      EXPECT_FALSE(PathExists(folder / "out.png"));
      continue;
    }
    ASSERT_EQ(PNGFileToBitmap((folder / "out.png").c_str(), (folder / "back.bmp").c_str()), PXCODEC_OK)
        << PxCodecLastError();
    ExpectSameBitmapPixels(bitmap, folder / "back.bmp");
    std::filesystem::remove(folder / "out.png");
    ++tried;
  }
  EXPECT_GT(tried, 150);
}

} // namespace
