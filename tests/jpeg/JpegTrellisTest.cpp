// The rate-distortion encoder: the trellis never does worse than rounding by its own measure, and
// the files it writes are smaller than libjpeg's at quality 90 while staying close to the source.
#include "BitmapToJpeg.h"
#include "JpegBlockDct.h"
#include "JpegMcuRowPlanes.h"
#include "JpegTestSupport.h"
#include "JpegTrellis.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using pxcodec::JpegBlock;
using pxcodec::JpegCodeLengths;
using pxcodec::kZigzagToNatural;

// Lengths like those of a typical luminance AC table: short codes for short runs of small values.
JpegCodeLengths TypicalLengths() {
  JpegCodeLengths lengths;
  for (int run = 0; run < 16; ++run)
    for (int size = 1; size <= 10; ++size)
      lengths[run << 4 | size] = static_cast<uint8_t>(std::min(16, 2 + run / 2 + size));
  lengths[0x00] = 4;
  lengths[0xF0] = 11;
  return lengths;
}

// distortion + lambda x bits of quantised AC values, counted as a sequential scan codes them.
double Cost(const JpegBlock &coefficients, const JCOEF *quantised, const uint16_t *steps,
            const JpegCodeLengths &lengths, float lambda) {
  double distortion = 0, bits = 0;
  int run = 0;
  for (int k = 1; k < DCTSIZE2; ++k) {
    int at = kZigzagToNatural[k];
    double error = coefficients[at] / steps[at] - quantised[at];
    distortion += error * error;
    if (quantised[at] == 0) {
      ++run;
      continue;
    }
    for (; run > 15; run -= 16)
      bits += lengths[0xF0];
    int size = std::bit_width(static_cast<unsigned>(std::abs(quantised[at])));
    bits += lengths[run << 4 | size] + size;
    run = 0;
  }
  if (run > 0)
    bits += lengths[0x00];
  return distortion + lambda * bits;
}

// Bit k for each zigzag position k of the AC values not zero.
uint64_t AcPositionsNotZero(const JCOEF *block) {
  uint64_t positions = 0;
  for (int k = 1; k < DCTSIZE2; ++k)
    if (block[kZigzagToNatural[k]] != 0)
      positions |= uint64_t{1} << k;
  return positions;
}

// Both ways of quantising also tell where the AC values not zero are.
TEST(JpegTrellis, CostsNoMoreThanRoundingAndRoundsWithoutCosts) {
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0, 1);
  uint16_t steps[DCTSIZE2];
  for (int i = 0; i < DCTSIZE2; ++i)
    steps[i] = static_cast<uint16_t>(4 + (i / 8 + i % 8) * 2);
  JpegCodeLengths lengths = TypicalLengths();
  pxcodec::JpegBitCosts costs = pxcodec::MakeBitCosts(lengths, 0.5f);
  for (int trial = 0; trial < 500; ++trial) {
    JpegBlock samples;
    for (float &sample : samples)
      sample = std::clamp(40 * noise(random) * (trial % 5) / 4, -128.0f, 127.0f);
    JpegBlock coefficients = pxcodec::ForwardDct(samples);
    JCOEF rounded[DCTSIZE2], trellised[DCTSIZE2];
    uint64_t roundedPositions = pxcodec::QuantiseBlock(coefficients, {steps, nullptr}, rounded);
    uint64_t trellisedPositions = pxcodec::QuantiseBlock(coefficients, {steps, &costs}, trellised);
    EXPECT_EQ(roundedPositions, AcPositionsNotZero(rounded));
    EXPECT_EQ(trellisedPositions, AcPositionsNotZero(trellised));
    for (int i = 0; i < DCTSIZE2; ++i)
      ASSERT_EQ(rounded[i], std::lround(coefficients[i] / steps[i])) << "coefficient " << i;
    EXPECT_EQ(trellised[0], rounded[0]);
    EXPECT_LE(Cost(coefficients, trellised, steps, lengths, 0.5f),
              Cost(coefficients, rounded, steps, lengths, 0.5f) + 1e-3);
  }
  // Halves of a step, which round away from zero, and values just either side of them.
  JpegBlock halves;
  for (int i = 0; i < DCTSIZE2; ++i)
    halves[i] = (i - 32) * 0.5f * steps[i] + (i % 3 - 1) * 1e-3f;
  JCOEF rounded[DCTSIZE2];
  pxcodec::QuantiseBlock(halves, {steps, nullptr}, rounded);
  for (int i = 0; i < DCTSIZE2; ++i)
    EXPECT_EQ(rounded[i], std::lround(halves[i] / steps[i])) << "coefficient " << i;
}

// A block's bit weight w chooses as lambda x w would: the weights are powers of two, so that both
// ways weigh every choice by exactly the same ratio.
TEST(JpegTrellis, WeighingABlocksBitsIsWeighingLambda) {
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0, 30);
  uint16_t steps[DCTSIZE2];
  for (int i = 0; i < DCTSIZE2; ++i)
    steps[i] = static_cast<uint16_t>(3 + (i / 8 + i % 8));
  JpegCodeLengths lengths = TypicalLengths();
  pxcodec::JpegBitCosts costs = pxcodec::MakeBitCosts(lengths, 0.5f);
  for (float weight : {0.25f, 4.0f}) {
    pxcodec::JpegBitCosts weighed = pxcodec::MakeBitCosts(lengths, 0.5f * weight);
    int changed = 0;
    for (int trial = 0; trial < 200; ++trial) {
      JpegBlock samples;
      for (float &sample : samples)
        sample = std::clamp(noise(random), -128.0f, 127.0f);
      JpegBlock coefficients = pxcodec::ForwardDct(samples);
      JCOEF plain[DCTSIZE2], byWeight[DCTSIZE2], byLambda[DCTSIZE2];
      pxcodec::QuantiseBlock(coefficients, {steps, &costs}, plain);
      pxcodec::QuantiseBlock(coefficients, {steps, &costs}, byWeight, weight);
      pxcodec::QuantiseBlock(coefficients, {steps, &weighed}, byLambda);
      ASSERT_TRUE(std::equal(byWeight, byWeight + DCTSIZE2, byLambda)) << "weight " << weight << ", trial " << trial;
      changed += !std::equal(plain, plain + DCTSIZE2, byWeight);
    }
    EXPECT_GT(changed, 0) << "weight " << weight;
  }
}

// The DCT as the standard writes it, term by term, against ours.
TEST(JpegTrellis, ForwardDctIsTheStandardsTransform) {
  JpegBlock samples;
  for (int i = 0; i < DCTSIZE2; ++i)
    samples[i] = static_cast<float>((i * 37) % 255 - 128);
  JpegBlock ours = pxcodec::ForwardDct(samples);
  for (int v = 0; v < DCTSIZE; ++v)
    for (int u = 0; u < DCTSIZE; ++u) {
      double sum = 0;
      for (int y = 0; y < DCTSIZE; ++y)
        for (int x = 0; x < DCTSIZE; ++x)
          sum += samples[y * DCTSIZE + x] * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
      double wanted = sum / 4 * (u == 0 ? M_SQRT1_2 : 1) * (v == 0 ? M_SQRT1_2 : 1);
      EXPECT_NEAR(ours[v * DCTSIZE + u], wanted, 1e-3) << u << "," << v;
    }
}

// The planes against JFIF's formulas sample by sample: RGB and RGBX rows, widths that leave pixels
// over from the processor's groups of eight, chroma full and averaged over 2 x 2, the last column
// and row repeated out to whole MCUs.
TEST(JpegTrellis, McuRowPlanesHoldTheColourTransformOfEachPixel) {
  struct Case {
    int rowComponents;
    uint32_t width, height;
    bool fullChroma;
  };
  const Case cases[] = {{3, 37, 11, false}, {3, 40, 16, true}, {4, 29, 7, true}, {4, 61, 16, false}, {1, 13, 5, false}};
  std::mt19937 random(3);
  for (const Case &test : cases) {
    pxcodec::JpegPicture picture;
    picture.width = test.width;
    picture.height = test.height;
    picture.rowComponents = test.rowComponents;
    picture.rowColours = test.rowComponents == 1 ? JCS_GRAYSCALE : test.rowComponents == 3 ? JCS_RGB : JCS_EXT_RGBX;
    picture.fullChroma = test.fullChroma;
    std::vector<uint8_t> band(picture.rowBytes() * test.height);
    for (uint8_t &byte : band)
      byte = static_cast<uint8_t>(random());
    pxcodec::JpegMcuRowPlanes planes(picture);
    planes.load(band.data(), test.height);

    // The component's value at pixel (x, y) of the picture, its edges repeated.
    auto sample = [&](int component, uint32_t x, uint32_t y) {
      const uint8_t *pixel = &band[std::min(y, test.height - 1) * picture.rowBytes() +
                                   std::min(x, test.width - 1) * uint32_t(test.rowComponents)];
      if (test.rowComponents == 1)
        return double(pixel[0]);
      double r = pixel[0], g = pixel[1], b = pixel[2];
      if (component == 0)
        return 0.299 * r + 0.587 * g + 0.114 * b;
      if (component == 1)
        return -0.168736 * r - 0.331264 * g + 0.5 * b + 128;
      return 0.5 * r - 0.418688 * g - 0.081312 * b + 128;
    };
    std::string name = std::to_string(test.rowComponents) + " bytes, " + std::to_string(test.width) + " wide";
    uint32_t scale = test.rowComponents >= 3 && !test.fullChroma ? 2 : 1;
    for (int c = 0; c < planes.components(); ++c) {
      uint32_t across = uint32_t(planes.blocksAcross(c)), step = c == 0 ? 1 : scale;
      for (uint32_t by = 0; by < across; ++by)
        for (uint32_t bx = 0; bx < planes.mcusPerRow() * across; ++bx) {
          JpegBlock block = planes.block(c, bx, by);
          for (uint32_t i = 0; i < DCTSIZE2; ++i) {
            uint32_t x = (bx * DCTSIZE + i % DCTSIZE) * step, y = (by * DCTSIZE + i / DCTSIZE) * step;
            double wanted = 0;
            for (uint32_t dy = 0; dy < step; ++dy)
              for (uint32_t dx = 0; dx < step; ++dx)
                wanted += sample(c, x + dx, y + dy) / (step * step);
            ASSERT_NEAR(block[i], wanted - 128, 1e-3) << name << ", component " << c << ", block " << bx << "," << by;
          }
        }
    }
  }
}

// Writes a photograph-like bitmap of that size.
void WriteNaturalTexture(const std::string &path, uint32_t width, uint32_t height) {
  pxcodec::PictureFormat format;
  format.width = width;
  format.height = height;
  WriteBitmap(path, format, NaturalTexture(format));
}

// A photograph-like picture written by us and by libjpeg as cjpeg writes it.
TEST(JpegTrellis, FileIsSmallerThanLibjpegsAtQuality90AndStaysClose) {
  TemporaryFolder folder;
  WriteNaturalTexture(folder / "photo.bmp", 320, 240);
  TestPicture photo = LoadWithQt(folder / "photo.bmp");
  ASSERT_EQ(EncodeJpeg(folder / "photo.bmp", folder / "ours.jpg").status, 0);
  WriteFile(folder / "libjpeg.jpg", CompressLikeLibjpeg(photo, 90));

  size_t ours = ReadFile(folder / "ours.jpg").size(), libjpeg = ReadFile(folder / "libjpeg.jpg").size();
  EXPECT_LT(ours, libjpeg * 0.9);
  double oursPsnr = Psnr(LoadWithQt(folder / "ours.jpg"), photo);
  EXPECT_GE(oursPsnr, Psnr(LoadWithQt(folder / "libjpeg.jpg"), photo) - 1.0);
  EXPECT_GE(oursPsnr, 33);
}

// The MCU rows are quantised on several threads and stored in order.
TEST(JpegTrellis, FileIsTheSameForAnyNumberOfThreads) {
  TemporaryFolder folder;
  WriteNaturalTexture(folder / "in.bmp", 203, 157);
  std::string files[3];
  const unsigned threads[] = {1, 2, 5};
  for (int i = 0; i < 3; ++i) {
    pxcodec::JpegEncoderSettings settings;
    settings.threads = threads[i];
    std::string output = folder / ("out" + std::to_string(threads[i]) + ".jpg");
    pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), output.c_str(), {}, settings);
    files[i] = ReadFile(output);
  }
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0], files[2]);
}

} // namespace
