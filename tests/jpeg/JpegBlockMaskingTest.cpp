// Weighing a block's bits by the detail that hides its error: the term follows the block's
// variance, the picture's mean term does not depend on the order it is gathered in, and in a strip
// the busy MCU, chroma included, keeps fewer values while the flat one keeps more.
#include "JpegBlockMasking.h"
#include "JpegStripLayout.h"
#include "JpegStripQuantiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using pxcodec::JpegBlock;

constexpr float kC2 = (0.03f * 255) * (0.03f * 255);

TEST(JpegBlockMasking, TermIsTwiceTheSamplesVariancePlusC2) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> sample(-128, 127);
  for (float spread : {0.0f, 0.1f, 1.0f}) {
    JpegBlock samples;
    double sum = 0, squares = 0;
    for (float &value : samples) {
      value = 20 + spread * sample(random);
      sum += value;
      squares += double(value) * value;
    }
    double variance = squares / DCTSIZE2 - (sum / DCTSIZE2) * (sum / DCTSIZE2);
    EXPECT_NEAR(pxcodec::JpegMaskingTerm(pxcodec::ForwardDct(samples)), 2 * variance + kC2, 1e-3 * (2 * variance + kC2))
        << "spread " << spread;
  }
}

TEST(JpegBlockMasking, MeanIsGeometricAndTheSameInAnyOrder) {
  std::vector<float> terms = {60, 240, 15000, 980.5f, 61.25f};
  pxcodec::JpegMaskingMean inOrder, first, second;
  double logs = 0;
  for (size_t i = 0; i < terms.size(); ++i) {
    inOrder.add(terms[i]);
    (i % 2 ? first : second).add(terms[terms.size() - 1 - i]);
    logs += std::log(double(terms[i]));
  }
  second.add(first);
  EXPECT_NEAR(inOrder.mean(), std::exp(logs / double(terms.size())), 1e-3);
  EXPECT_EQ(inOrder.mean(), second.mean());
  EXPECT_EQ(pxcodec::JpegMaskingMean{}.mean(), 0);
}

TEST(JpegBlockMasking, BitWeightIsTheRootOfTheTermsRatioWithinAQuarterAndFour) {
  struct Case {
    float term, typical, weight;
  };
  for (Case test : {Case{100, 0, 1}, Case{100, 100, 1}, Case{400, 100, 2}, Case{100, 400, 0.5f},
                    Case{100, 1e6f, 0.25f}, Case{1e6f, 100, 4}}) {
    EXPECT_FLOAT_EQ(pxcodec::JpegBitWeight(test.term, test.typical), test.weight)
        << test.term << " against " << test.typical;
  }
}

// The AC values each MCU of a 32 x 16 picture (two 4:2:0 MCUs) keeps in a component.
std::array<size_t, 2> ValuesPerMcu(const pxcodec::JpegComponentBlocks &blocks, uint32_t blocksAcrossMcu) {
  std::array<size_t, 2> values{};
  for (size_t block = 0; block < blocks.count(); ++block)
    values[block % blocks.across() / blocksAcrossMcu] += size_t(blocks.acEnd(block) - blocks.acBegin(block));
  return values;
}

TEST(JpegBlockMasking, BusyMcuKeepsFewerValuesAndFlatOneMore) {
  pxcodec::JpegPicture picture;
  picture.width = 32;
  picture.height = 16;
  // The left MCU a gentle ramp with faint noise, the right one strong noise in every channel.
  std::mt19937 random(11);
  std::normal_distribution<float> noise(0, 1);
  std::vector<uint8_t> rows(picture.rowBytes() * picture.height);
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = 0; x < picture.width; ++x)
      for (int channel = 0; channel < 3; ++channel) {
        float value = x < 16 ? 100 + float(x + y) + 3 * noise(random) : 128 + 50 * noise(random);
        rows[(y * picture.width + x) * 3 + size_t(channel)] = uint8_t(std::clamp(value, 0.0f, 255.0f));
      }
  pxcodec::JpegStripLayout layout(picture, 1 << 20);
  uint16_t steps[DCTSIZE2];
  std::fill(std::begin(steps), std::end(steps), uint16_t{6});
  pxcodec::JpegCodeLengths lengths;
  lengths.fill(8);
  pxcodec::JpegBitCosts costs = pxcodec::MakeBitCosts(lengths, 1);
  pxcodec::JpegComponentQuantisers quantisers;
  quantisers.fill({steps, &costs});

  pxcodec::JpegStripQuantiser quantiser;
  pxcodec::JpegMaskingMean seen;
  pxcodec::JpegStripComponents alike = quantiser.quantise(picture, layout, rows.data(), 16, quantisers, {0, &seen});
  pxcodec::JpegStripComponents weighed = quantiser.quantise(picture, layout, rows.data(), 16, quantisers, {seen.mean()});
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE("component " + std::to_string(c));
    std::array<size_t, 2> before = ValuesPerMcu(alike[size_t(c)], layout.sampling(c));
    std::array<size_t, 2> after = ValuesPerMcu(weighed[size_t(c)], layout.sampling(c));
    EXPECT_LT(after[1], before[1]);
    if (c == 0)
      EXPECT_GT(after[0], before[0]);
    else
      EXPECT_GE(after[0], before[0]);
  }
}

} // namespace
