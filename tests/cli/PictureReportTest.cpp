#include "PictureReport.h"

#include <gtest/gtest.h>

namespace {

struct JsonCase {
  std::string text;
  std::string json;
};

class JsonStringTest : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, NamesBecomeValidJsonStrings) { EXPECT_EQ(JsonString(GetParam().text), GetParam().json); }

INSTANTIATE_TEST_SUITE_P(
    Names, JsonStringTest,
    testing::Values(JsonCase{"photos/a b.jpg", R"("photos/a b.jpg")"}, JsonCase{R"(say "hi"\.png)", R"("say \"hi\"\\.png")"},
                    JsonCase{"new\nline\t\x01.bmp", R"("new\nline\t\u0001.bmp")"},
                    JsonCase{"\u00e9t\u00e9 \u6f22 \U0001F600.png", "\"\u00e9t\u00e9 \u6f22 \U0001F600.png\""},
                    // Bytes of no valid UTF-8 character: Latin-1, a lone continuation, an overlong '/', a surrogate.
                    JsonCase{"caf\xe9.jpg", R"("caf\udce9.jpg")"}, JsonCase{"\x80", R"("\udc80")"},
                    JsonCase{"\xc0\xaf", R"("\udcc0\udcaf")"}, JsonCase{"\xed\xa0\x80", R"("\udced\udca0\udc80")"},
                    JsonCase{"\xe6\xbc", R"("\udce6\udcbc")"}));

} // namespace
