// The trellis encoder's quality scale: steps libjpeg can write, finer or the same at every higher
// quality, every step 1 at quality 100, and qualities outside 1-100 taken as the nearest end.
#include "JpegQuantTables.h"

#include <gtest/gtest.h>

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

} // namespace
