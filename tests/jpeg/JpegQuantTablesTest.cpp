// The trellis encoder's quality scale: steps libjpeg can write, finer or the same at every higher
// quality, every step 1 at quality 100, and qualities outside 1-100 taken as the nearest end.
#include "JpegQuantTables.h"

#include <gtest/gtest.h>

namespace {

using pxcodec::JpegQuantTable;
using pxcodec::TrellisQuantSteps;

class TrellisQuantScale : public testing::TestWithParam<bool> {};

TEST_P(TrellisQuantScale, StepsAreWritableAndNeverCoarserAtAHigherQuality) {
  pxcodec::JpegQuantSteps previous = TrellisQuantSteps(1, GetParam());
  for (int quality = 1; quality <= 100; ++quality) {
    pxcodec::JpegQuantSteps steps = TrellisQuantSteps(quality, GetParam());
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
  EXPECT_EQ(TrellisQuantSteps(100, GetParam()).luminance, ones);
  EXPECT_EQ(TrellisQuantSteps(100, GetParam()).chroma, ones);
  EXPECT_EQ(TrellisQuantSteps(101, GetParam()).luminance, ones);
  EXPECT_EQ(TrellisQuantSteps(0, GetParam()).luminance, TrellisQuantSteps(1, GetParam()).luminance);
  EXPECT_EQ(TrellisQuantSteps(-5, GetParam()).chroma, TrellisQuantSteps(1, GetParam()).chroma);
  // The coarsest end is coarser than the default, or a low quality would save nothing.
  EXPECT_GT(TrellisQuantSteps(1, GetParam()).luminance[0], TrellisQuantSteps(90, GetParam()).luminance[0]);
}

INSTANTIATE_TEST_SUITE_P(Chroma, TrellisQuantScale, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Full" : "Subsampled"; });

} // namespace
