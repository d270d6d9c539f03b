// Encoding bitmaps written with the library's BitmapWriter: the settings of the JPEG written, the
// round trip, grey and palette pictures, transparency over white, resolution, and failures.
#include "BitmapReader.h"
#include "InputFile.h"
#include "JpegDecompression.h"
#include "JpegTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using pxcodec::PictureFormat;
using pxcodec::PixelLayout;
using pxcodec::Rgba;

constexpr uint32_t kWidth = 97, kHeight = 61; // neither a multiple of a 16-pixel MCU

PictureFormat Format(PixelLayout layout, uint32_t width = kWidth, uint32_t height = kHeight) {
  PictureFormat format;
  format.width = width;
  format.height = height;
  format.layout = layout;
  return format;
}

TestPicture Picture(const PictureFormat &format, const std::vector<uint8_t> &rgb) {
  TestPicture picture{static_cast<int>(format.width), static_cast<int>(format.height), {}};
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    picture.pixels.push_back(0xFF000000u | uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return picture;
}

int Sampling(const jpeg_component_info &component) { return component.h_samp_factor * 10 + component.v_samp_factor; }

TEST(JpegEncode, WritesProgressiveYCbCrWithAJfifHeader) {
  TemporaryFolder folder;
  PictureFormat format = Format(PixelLayout::Rgb24);
  WriteBitmap(folder / "in.bmp", format, Photo(format));
  ASSERT_EQ(EncodeJpeg(folder / "in.bmp", folder / "out.jpg").status, 0);

  pxcodec::InputFile file((folder / "out.jpg").c_str());
  pxcodec::JpegDecompression jpeg(file);
  jpeg.readHeader();
  const jpeg_decompress_struct &info = jpeg.info();
  EXPECT_TRUE(info.progressive_mode);
  EXPECT_FALSE(info.arith_code);
  ASSERT_EQ(info.num_components, 3);
  EXPECT_EQ(info.jpeg_color_space, JCS_YCbCr);
  EXPECT_TRUE(info.saw_JFIF_marker);
}

// Chroma is halved each way where that loses little, and kept whole where it carries detail.
TEST(JpegEncode, ChromaIsSubsampledOnlyWhereItCarriesNoDetail) {
  struct Case {
    const char *what;
    std::vector<uint8_t> (*make)(const PictureFormat &);
    int lumaSampling;
    double minimumPsnr;
  };
  const Case cases[] = {
      {"smooth colour", Ramps, 22, 44},
      {"dithered palette", DitheredPalette, 11, 28},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    PictureFormat format = Format(PixelLayout::Rgb24, 320, 200);
    std::vector<uint8_t> rgb = test.make(format);
    WriteBitmap(folder / "in.bmp", format, rgb);
    ASSERT_EQ(EncodeJpeg(folder / "in.bmp", folder / "out.jpg").status, 0);

    pxcodec::InputFile file((folder / "out.jpg").c_str());
    pxcodec::JpegDecompression jpeg(file);
    jpeg.readHeader();
    ASSERT_EQ(jpeg.info().num_components, 3);
    EXPECT_EQ(Sampling(jpeg.info().comp_info[0]), test.lumaSampling);
    EXPECT_EQ(Sampling(jpeg.info().comp_info[1]), 11);
    EXPECT_EQ(Sampling(jpeg.info().comp_info[2]), 11);
    EXPECT_GE(Psnr(LoadWithQt(folder / "out.jpg"), Picture(format, rgb)), test.minimumPsnr);
  }
}

TEST(JpegEncode, RoundTripKeepsThePicture) {
  TemporaryFolder folder;
  PictureFormat format = Format(PixelLayout::Rgb24);
  std::vector<uint8_t> photo = Photo(format);
  WriteBitmap(folder / "in.bmp", format, photo);
  ASSERT_EQ(EncodeJpeg(folder / "in.bmp", folder / "out.jpg").status, 0);
  ASSERT_EQ(DecodeJpeg(folder / "out.jpg", folder / "back.bmp").status, 0);
  EXPECT_GE(Psnr(LoadWithQt(folder / "back.bmp"), Picture(format, photo)), 32);
  EXPECT_EQ(FirstDifference(LoadWithQt(folder / "back.bmp"), LoadWithQt(folder / "out.jpg")), "")
      << "our decoder and Qt's differ";
}

TEST(JpegEncode, GreyPaletteStaysGrey) {
  TemporaryFolder folder;
  PictureFormat format = Format(PixelLayout::Indexed8);
  // A reversed ramp, so that writing indexes instead of their greys shows.
  for (int level = 255; level >= 0; --level)
    format.palette.push_back(Rgba{uint8_t(level), uint8_t(level), uint8_t(level), 255});
  std::vector<uint8_t> indexes, rgb;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      auto index = static_cast<uint8_t>((x * 2 + y) % 256);
      indexes.push_back(index);
      rgb.insert(rgb.end(), 3, format.palette[index].r);
    }
  WriteBitmap(folder / "in.bmp", format, indexes);
  ASSERT_EQ(EncodeJpeg(folder / "in.bmp", folder / "out.jpg").status, 0);
  {
    pxcodec::InputFile file((folder / "out.jpg").c_str());
    pxcodec::JpegDecompression jpeg(file);
    jpeg.readHeader();
    EXPECT_EQ(jpeg.info().num_components, 1);
  }
  ASSERT_EQ(DecodeJpeg(folder / "out.jpg", folder / "back.bmp").status, 0);
  EXPECT_GE(Psnr(LoadWithQt(folder / "back.bmp"), Picture(format, rgb)), 38);
}

// Blocks of 16 by 16 pixels, each one colour, line up with the JPEG's blocks and come back almost exact.
struct Block {
  Rgba colour;
  Rgba expected;
};

void ExpectBlocks(const TestPicture &decoded, const std::vector<Block> &blocks) {
  ASSERT_EQ(decoded.width, int(16 * blocks.size()));
  for (size_t i = 0; i < blocks.size(); ++i) {
    uint32_t pixel = decoded.at(int(16 * i + 8), 8);
    const Rgba &want = blocks[i].expected;
    int channels[3][2] = {
        {int(pixel >> 16 & 0xFF), want.r}, {int(pixel >> 8 & 0xFF), want.g}, {int(pixel & 0xFF), want.b}};
    for (auto &channel : channels)
      EXPECT_NEAR(channel[0], channel[1], 4) << "block " << i;
  }
}

uint8_t OverWhite(uint8_t colour, uint8_t alpha) { return uint8_t(std::lround(colour * alpha / 255.0 + 255 - alpha)); }

TEST(JpegEncode, TransparencyIsComposedOverWhite) {
  const Rgba colours[] = {{255, 0, 0, 0}, {0, 0, 0, 128}, {0, 0, 255, 255}, {0, 200, 0, 64}, {40, 80, 120, 200}};
  std::vector<Block> blocks;
  for (const Rgba &colour : colours)
    blocks.push_back({colour, Rgba{OverWhite(colour.r, colour.a), OverWhite(colour.g, colour.a),
                                   OverWhite(colour.b, colour.a), 255}});
  PictureFormat format = Format(PixelLayout::Rgba32, uint32_t(16 * blocks.size()), 16);
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < format.height; ++y)
    for (uint32_t x = 0; x < format.width; ++x) {
      const Rgba &colour = blocks[x / 16].colour;
      pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
    }
  TemporaryFolder folder;
  WriteBitmap(folder / "in.bmp", format, pixels);
  ASSERT_EQ(EncodeJpeg(folder / "in.bmp", folder / "out.jpg").status, 0);
  ExpectBlocks(LoadWithQt(folder / "out.jpg"), blocks);
}

TEST(JpegEncode, ColourPaletteIsExpanded) {
  PictureFormat format = Format(PixelLayout::Indexed8, 64, 16);
  format.palette = {{250, 20, 20, 255}, {20, 250, 20, 255}, {20, 20, 250, 255}, {200, 180, 40, 255}};
  std::vector<Block> blocks;
  for (const Rgba &colour : format.palette)
    blocks.push_back({colour, colour});
  std::vector<uint8_t> indexes;
  for (uint32_t y = 0; y < format.height; ++y)
    for (uint32_t x = 0; x < format.width; ++x)
      indexes.push_back(uint8_t(x / 16));
  TemporaryFolder folder;
  WriteBitmap(folder / "in.bmp", format, indexes);
  ASSERT_EQ(EncodeJpeg(folder / "in.bmp", folder / "out.jpg").status, 0);
  ExpectBlocks(LoadWithQt(folder / "out.jpg"), blocks);
}

TEST(JpegEncode, KeepsTheResolution) {
  for (uint32_t pixelsPerMetre : {0u, 3780u, 11811u}) {
    SCOPED_TRACE(pixelsPerMetre);
    TemporaryFolder folder;
    PictureFormat format = Format(PixelLayout::Rgb24);
    format.pixelsPerMetreX = format.pixelsPerMetreY = pixelsPerMetre;
    WriteBitmap(folder / "in.bmp", format, Photo(format));
    ASSERT_EQ(EncodeJpeg(folder / "in.bmp", folder / "out.jpg").status, 0);
    ASSERT_EQ(DecodeJpeg(folder / "out.jpg", folder / "back.bmp").status, 0);
    pxcodec::BitmapReader reader((folder / "back.bmp").c_str(), {});
    EXPECT_EQ(reader.format().pixelsPerMetreX, pixelsPerMetre); // 96 and 300 dots per inch
    EXPECT_EQ(reader.format().pixelsPerMetreY, pixelsPerMetre);
  }
}

TEST(JpegEncode, FailsCleanlyAndLeavesTheOutputAsItWas) {
  TemporaryFolder folder;
  PictureFormat format = Format(PixelLayout::Rgb24);
  WriteBitmap(folder / "good.bmp", format, Photo(format));
  std::string bitmap = ReadFile(folder / "good.bmp");
  PictureFormat wide = Format(PixelLayout::Rgb24, JPEG_MAX_DIMENSION + 1, 1);
  WriteBitmap(folder / "wide.bmp", wide, std::vector<uint8_t>(wide.rowBytes()));
  struct Case {
    const char *what;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {"a JPEG instead of a bitmap", ReadFile(JpegTestFile("hopper.jpg")), PXCODEC_ERROR_FORMAT},
      {"a bitmap cut short", bitmap.substr(0, bitmap.size() / 2), PXCODEC_ERROR_TRUNCATED},
      {"a picture wider than libjpeg writes", ReadFile(folder / "wide.bmp"), PXCODEC_ERROR_LIMIT},
  };
  const std::string previous = "the previous output";
  for (const Case &test : cases) {
    SCOPED_TRACE(test.what);
    WriteFile(folder / "in.bmp", test.input);
    WriteFile(folder / "out.jpg", previous);
    EXPECT_EQ(EncodeJpeg(folder / "in.bmp", folder / "out.jpg").status, test.status);
    EXPECT_EQ(ReadFile(folder / "out.jpg"), previous);
  }
}

} // namespace
