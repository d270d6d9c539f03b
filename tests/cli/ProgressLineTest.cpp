#include "ProgressLine.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
  int columns;
  std::string current;
  std::string expected;
};

class ProgressLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ProgressLineTest, LineFitsTheColumnsAndCutsNamesBetweenCharacters) {
  const LineCase &c = GetParam();
  std::string line = ProgressLine({12, 300, 5, c.current}, c.columns);
  EXPECT_EQ(line, c.expected);
  EXPECT_LT(DisplayWidth(line), static_cast<size_t>(c.columns));
}

const std::string kTimes = "  0:05 elapsed, about 2:00 left";

INSTANTIATE_TEST_SUITE_P(
    Widths, ProgressLineTest,
    testing::Values(
        LineCase{120, "photos/a.jpg", "[#----------------------------] 12/300" + kTimes + "  photos/a.jpg"},
        LineCase{80, "photos/summer/" + std::string(40, 'x') + ".jpg",
                 "[-------------------] 12/300" + kTimes + "  ..." + std::string(11, 'x') + ".jpg"},
        // Each of these characters is two bytes, or three and two columns wide: the cut falls between them.
        LineCase{80, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
                 "[-------------------] 12/300" + kTimes + "  ...\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
        LineCase{80, "\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22",
                 "[-------------------] 12/300" + kTimes + "  ...\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22\u6f22"},
        LineCase{80, "a\nb.png", "[-------------------] 12/300" + kTimes + "  a?b.png"},
        LineCase{65, "photos/a.jpg", "[----------------] 12/300" + kTimes},
        LineCase{50, "photos/a.jpg", "[------------] 12/300 2:00 left  photos/a.jpg"},
        LineCase{30, "photos/a.jpg", "12/300 2:00 left  ...os/a.jpg"},
        LineCase{12, "photos/a.jpg", "12/300"},
        LineCase{5, "photos/a.jpg", "12/3"}));

TEST(DisplayWidthTest, WideCharactersTakeTwoColumnsAndBrokenBytesOne) {
  EXPECT_EQ(DisplayWidth("abc"), 3u);
  EXPECT_EQ(DisplayWidth("\u00e9t\u00e9"), 3u);
  EXPECT_EQ(DisplayWidth("\u6f22\u5b57"), 4u);
  EXPECT_EQ(DisplayWidth("\xff\xfe" "a"), 3u);
  EXPECT_EQ(DisplayWidth("\xc3"), 1u);
}

} // namespace
