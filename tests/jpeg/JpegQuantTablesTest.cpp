// The trellis encoder's quality scale: steps libjpeg can write, finer or the same at every higher
// quality, every step 1 at quality 100, and qualities outside 1-100 taken as the nearest end; and
// as a user sees it, files that grow and keep more of the picture at every higher quality.
#include "BitmapToJpeg.h"
#include "JpegQuantTables.h"
#include "JpegTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using pxcodec::JpegPicture;
using pxcodec::JpegQuantTable;
using pxcodec::TrellisQuantSteps;

struct Kind {
  const char *name;
  JpegPicture picture;
};

JpegPicture Picture(int components, bool fullChroma) {
  JpegPicture picture;
  picture.rowComponents = components;
  picture.rowColours = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  picture.fullChroma = fullChroma;
  return picture;
}

const Kind kKinds[] = {{"Subsampled", Picture(3, false)}, {"FullChroma", Picture(3, true)}, {"Grey", Picture(1, false)}};

class TrellisQuantScale : public testing::TestWithParam<Kind> {};

TEST_P(TrellisQuantScale, StepsAreWritableAndNeverCoarserAtAHigherQuality) {
  pxcodec::JpegQuantSteps previous = TrellisQuantSteps(1, GetParam().picture);
  for (int quality = 1; quality <= 100; ++quality) {
    pxcodec::JpegQuantSteps steps = TrellisQuantSteps(quality, GetParam().picture);
    for (const auto &[table, before] : {std::pair{&steps.luminance, &previous.luminance}, {&steps.chroma, &previous.chroma}})
      for (size_t i = 0; i < table->size(); ++i) {
        ASSERT_GE((*table)[i], 1) << "quality " << quality << ", coefficient " << i;
        ASSERT_LE((*table)[i], 255) << "quality " << quality << ", coefficient " << i;
        ASSERT_LE((*table)[i], (*before)[i]) << "quality " << quality << ", coefficient " << i;
      }
    previous = steps;
  }
}

TEST_P(TrellisQuantScale, Quality100StepsByOneAndOutsideQualitiesTakeTheNearestEnd) {
  JpegQuantTable ones;
  ones.fill(1);
  EXPECT_EQ(TrellisQuantSteps(100, GetParam().picture).luminance, ones);
  EXPECT_EQ(TrellisQuantSteps(100, GetParam().picture).chroma, ones);
  EXPECT_EQ(TrellisQuantSteps(101, GetParam().picture).luminance, ones);
  EXPECT_EQ(TrellisQuantSteps(0, GetParam().picture).luminance, TrellisQuantSteps(1, GetParam().picture).luminance);
  EXPECT_EQ(TrellisQuantSteps(-5, GetParam().picture).chroma, TrellisQuantSteps(1, GetParam().picture).chroma);
  // The coarsest end is coarser than the default, or a low quality would save nothing.
  EXPECT_GT(TrellisQuantSteps(1, GetParam().picture).luminance[0], TrellisQuantSteps(90, GetParam().picture).luminance[0]);
}

INSTANTIATE_TEST_SUITE_P(Pictures, TrellisQuantScale, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind> &info) { return info.param.name; });

// A small picture the encoder writes as one kind: its bitmap's layout and red, green, blue.
struct KindOfPicture {
  const char *name;
  pxcodec::PixelLayout layout;
  std::vector<uint8_t> (*make)(const pxcodec::PictureFormat &format);
};

class TrellisQualityFiles : public testing::TestWithParam<KindOfPicture> {};

// Each setting of the scale (the table's scale and shape, the trellis's lambda) changes along the
// qualities on its own; together they must still never give a smaller file or a lower PSNR at a
// higher quality.
TEST_P(TrellisQualityFiles, AHigherQualityNeverGivesASmallerOrLessFaithfulFile) {
  TemporaryFolder folder;
  pxcodec::PictureFormat format;
  format.width = 160;
  format.height = 120;
  format.layout = GetParam().layout;
  pxcodec::PictureFormat colour = format;
  colour.layout = pxcodec::PixelLayout::Rgb24;
  std::vector<uint8_t> rgb = GetParam().make(colour), pixels = rgb;
  if (format.layout == pxcodec::PixelLayout::Indexed8) {
    format.palette = GreyPalette();
    pixels.clear();
    for (size_t i = 1; i < rgb.size(); i += 3) {
      pixels.push_back(rgb[i]);
      rgb[i - 1] = rgb[i + 1] = rgb[i];
    }
  }
  WriteBitmap(folder / "in.bmp", format, pixels);
  TestPicture source{160, 120, {}};
  for (size_t i = 0; i < rgb.size(); i += 3)
    source.pixels.push_back(0xFF000000u | uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);

  uintmax_t previousBytes = 0;
  double previousPsnr = 0;
  // Every few qualities: next to each other, two may differ by a byte or a hundredth of a decibel
  // either way, as the trellis happens to choose.
  for (int quality = 30; quality <= 100; quality += quality < 90 ? 5 : 2) {
    pxcodec::JpegEncoderSettings encoder;
    encoder.quality = quality;
    pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), (folder / "out.jpg").c_str(), {}, encoder);
    uintmax_t bytes = std::filesystem::file_size(folder / "out.jpg");
    double psnr = Psnr(LoadWithQt(folder / "out.jpg"), source);
    EXPECT_GE(bytes, previousBytes) << "quality " << quality;
    EXPECT_GE(psnr, previousPsnr) << "quality " << quality;
    previousBytes = bytes;
    previousPsnr = psnr;
  }
}

const KindOfPicture kKindsOfPicture[] = {{"Photograph", pxcodec::PixelLayout::Rgb24, NaturalTexture},
                                         {"PaletteArt", pxcodec::PixelLayout::Rgb24, DitheredPalette},
                                         {"Grey", pxcodec::PixelLayout::Indexed8, NaturalTexture}};

INSTANTIATE_TEST_SUITE_P(Pictures, TrellisQualityFiles, testing::ValuesIn(kKindsOfPicture),
                         [](const testing::TestParamInfo<KindOfPicture> &info) { return info.param.name; });

} // namespace
