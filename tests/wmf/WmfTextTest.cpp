// Strings decoded by charset and symbol font, the fonts standing in for Windows ones, and text drawn
// from several threads at once.
#include "MetafileBuilder.h"
#include "PlayMetafile.h"
#include "TestFiles.h"
#include "WmfFonts.h"
#include "WmfGuiApplication.h"
#include "WmfTextDecoder.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using pxcodec::SymbolFont;

struct DecodeCase {
  const char *bytes;
  uint8_t charset;
  const char *face;
  const char16_t *expected;
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheCharactersTheFontShows) {
  const DecodeCase &c = GetParam();
  pxcodec::WmfTextDecoder decoder;
  QString text;
  for (const pxcodec::DecodedCharacter &character :
       decoder.decode(QByteArray(c.bytes), c.charset, pxcodec::SymbolFontOf(QString::fromLatin1(c.face))))
    text += character.text;
  EXPECT_EQ(text, QString::fromUtf16(c.expected)) << c.face;
}

INSTANTIATE_TEST_SUITE_P(
    CharsetsAndSymbolFonts, Decoding,
    testing::Values(DecodeCase{"caf\xE9 \x80", 0, "Arial", u"café €"},
                    DecodeCase{"\xCF\xF0\xE8\xE2\xE5\xF2", 204, "Arial", u"Привет"},
                    DecodeCase{"\xC1\xE1\xE3", 161, "Arial", u"Ααγ"},
                    DecodeCase{"\xB9\xE6", 238, "Arial", u"ąć"},
                    DecodeCase{"\x93\xFA\x96\x7B", 128, "MS Mincho", u"日本"},
                    DecodeCase{"\xD6\xD0\xCE\xC4", 134, "SimSun", u"中文"},
                    DecodeCase{"\xA4\xA4\xA4\xE5", 136, "MingLiU", u"中文"},
                    DecodeCase{"\xC7\xD1\xB1\xDB", 129, "Batang", u"한글"},
                    DecodeCase{"\xF9\xEC\xE5\xED", 177, "Arial", u"שלום"}, // used to come out empty
                    DecodeCase{"Vi\xEA\xF2t", 163, "Arial", u"Việt"},        // a letter and its tone mark
                    DecodeCase{"\xC8\xED\xCA", 178, "Arial", u"بيت"},
                    DecodeCase{"abpS\xA5\xB3\xD6\xF2", 2, "Symbol", u"αβπΣ∞≥√∫"},
                    DecodeCase{"\xFC\x4A\x9F\xD5", 2, "Wingdings", u"✓☺•⌫"},
                    DecodeCase{"\x98\xA2", 2, "Wingdings 2", u"●■"},
                    DecodeCase{"\x70\x21\x22", 2, "Wingdings 3", u"▲⭠⭢"},
                    DecodeCase{"\x61\x67", 2, "Webdings", u"✔⬛"},
                    DecodeCase{"\x4B\x4C", 2, "MT Extra", u"…⋯"},
                    DecodeCase{"AB", 2, "Marlett", u"\uF041\uF042"}));

TEST(Decoding, DoubleByteCharactersTakeTwoBytesEach) {
  pxcodec::WmfTextDecoder decoder;
  std::vector<pxcodec::DecodedCharacter> characters = decoder.decode(QByteArray("a\x93\xFA" "b"), 128, SymbolFont::None);
  ASSERT_EQ(characters.size(), 3u);
  EXPECT_EQ(characters[1].bytes, 2u);
}

TEST(Fonts, WindowsFamiliesHaveStandIns) {
  pxcodec::EnsureGuiApplication();
  using pxcodec::SubstituteFamily;
  EXPECT_EQ(SubstituteFamily("Arial", 0, 0, SymbolFont::None), "Liberation Sans");
  EXPECT_EQ(SubstituteFamily("Times New Roman", 0, 0, SymbolFont::None), "Liberation Serif");
  EXPECT_EQ(SubstituteFamily("Courier New", 0, 0, SymbolFont::None), "Liberation Mono");
  EXPECT_EQ(SubstituteFamily("Symbol", 2, 0, SymbolFont::Symbol), "Standard Symbols PS");
  EXPECT_EQ(SubstituteFamily("Calibri", 0, 0, SymbolFont::None), "Carlito");
  EXPECT_EQ(SubstituteFamily("Arial Narrow", 0, 0, SymbolFont::None), "Nimbus Sans Narrow");
  EXPECT_EQ(SubstituteFamily("Wingdings", 2, 0, SymbolFont::Wingdings), "Noto Sans Symbols2");
  EXPECT_EQ(SubstituteFamily("Webdings", 2, 0, SymbolFont::Webdings), "Noto Sans Symbols2");
  EXPECT_EQ(SubstituteFamily("MS Mincho", 128, 0, SymbolFont::None), "Noto Serif CJK JP");
  EXPECT_EQ(SubstituteFamily("", 134, 0, SymbolFont::None), "Noto Sans CJK SC");
  EXPECT_EQ(SubstituteFamily("No Such Face", 0, 0x12, SymbolFont::None), "Liberation Serif") << "FF_ROMAN";
}

// Symbol's operators are 549/1000 em wide: the stand-in keeps that width (and draws Symbol's own glyph
// for each code) so that equations do not run into themselves.
TEST(Text, SymbolTextKeepsSymbolsWidths) {
  MetafileBuilder builder = MetafileBuilder::Placeable(400, 120);
  builder.font(-100, 0, "Symbol", 2).select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
  Played played = PlayMetafile(builder.textOut(0, 0, "=-+=").bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  Box ink = InkOf(played.picture);
  EXPECT_GT(ink.width(), 180);
  EXPECT_LT(ink.right, 4 * 55 + 2) << "used to be over 300 pixels wide";
}

struct PictureCase {
  const char *face;
  char code;
};

class PictureFonts : public testing::TestWithParam<PictureCase> {};

// A solid shape of the picture fonts comes out solid: a missing character is drawn as a hollow box.
TEST_P(PictureFonts, DrawTheirShapesNotEmptyBoxes) {
  const PictureCase &c = GetParam();
  MetafileBuilder builder = MetafileBuilder::Placeable(80, 80);
  builder.font(-60, 0, c.face, 2).select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
  Played played = PlayMetafile(builder.textOut(10, 10, std::string(1, c.code)).bytes());
  ASSERT_EQ(played.status, 0) << played.error;
  Box ink = InkOf(played.picture);
  ASSERT_GT(ink.width(), 15) << c.face;
  EXPECT_GT(played.picture.at((ink.left + ink.right) / 2, (ink.top + 2 * ink.bottom) / 3) >> 24, 128u) << c.face;
}

INSTANTIATE_TEST_SUITE_P(FilledShapes, PictureFonts,
                         testing::Values(PictureCase{"Wingdings 2", '\xA2'}, PictureCase{"Wingdings 3", '\x70'},
                                         PictureCase{"Webdings", '\x3C'}, PictureCase{"Wingdings", '\xD9'}));

Box InkOfText(const std::string &text, int charset) {
  MetafileBuilder builder = MetafileBuilder::Placeable(300, 80);
  builder.font(-40, 0, "Arial", charset).select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
  Played played = PlayMetafile(builder.textOut(20, 10, text).bytes());
  EXPECT_EQ(played.status, 0) << played.error;
  return played.status == 0 ? InkOf(played.picture) : Box{};
}

TEST(Text, HebrewAndVietnameseStringsAreDrawn) {
  EXPECT_GT(InkOfText("\xF9\xEC\xE5\xED", 177).width(), 40) << "used to draw nothing";
  EXPECT_GT(InkOfText("Vi\xEA\xF2t", 163).width(), 40);
}

// Arabic letters joined to their neighbours take their narrow initial, medial and final forms; drawn
// one by one they took their wide isolated form. Right to left, the first letter is at the right.
TEST(Text, ArabicIsShapedAsOneString) {
  Box one = InkOfText("\xC8", 178), three = InkOfText("\xC8\xC8\xC8", 178);
  EXPECT_LT(three.width(), 2.5 * one.width()) << "used to be three isolated letters";
  MetafileBuilder builder = MetafileBuilder::Placeable(300, 80);
  builder.font(-40, 0, "Arial", 178).select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
  Played played = PlayMetafile(builder.textOut(20, 10, "\xC7\xC8").bytes()); // alef, then beh
  ASSERT_EQ(played.status, 0) << played.error;
  Box ink = InkOf(played.picture);
  int tallest = -1;
  for (int x = ink.left; x <= ink.right && tallest < 0; ++x)
    for (int y = ink.top; y <= ink.top + 2 && tallest < 0; ++y)
      tallest = (played.picture.at(x, y) >> 24) > 128 ? x : -1;
  EXPECT_GT(tallest, (ink.left + ink.right) / 2) << "alef, the tall letter, comes first from the right";
}

// ETO_RTLREADING makes the string's own direction right to left: a Latin letter before an Arabic one
// then stands at the right.
TEST(Text, RightToLeftReadingOrdersMixedRunsFromTheRight) {
  int tallest[2] = {-1, -1};
  for (int rightToLeft : {0, 1}) {
    MetafileBuilder builder = MetafileBuilder::Placeable(300, 80);
    builder.font(-40, 0, "Arial", 178).select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
    builder.record(Wmf::ExtTextOut, Words({10, 20, 2, rightToLeft ? 0x80 : 0}) + "a\xC7"); // a, then alef
    Played played = PlayMetafile(builder.bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    Box ink = InkOf(played.picture);
    for (int x = ink.left; x <= ink.right && tallest[rightToLeft] < 0; ++x)
      if ((played.picture.at(x, ink.top) >> 24) > 128)
        tallest[rightToLeft] = x - ink.left;
    EXPECT_EQ(tallest[rightToLeft] > ink.width() / 2, !rightToLeft) << "alef stands at the " << (rightToLeft ? "left" : "right");
  }
}

// With advances, a shaped string is fitted to their sum.
TEST(Text, ShapedStringFollowsTheAdvancesTheRecordGives) {
  Box inks[2];
  for (int advance : {25, 50}) {
    MetafileBuilder builder = MetafileBuilder::Placeable(300, 80);
    builder.font(-40, 0, "Arial", 178).select(0).record(Wmf::SetBkMode, {Wmf::kTransparent});
    builder.record(Wmf::ExtTextOut, Words({10, 20, 3, 0}) + std::string("\xC8\xC8\xC8", 4) + Words({advance, advance, advance}));
    Played played = PlayMetafile(builder.bytes());
    ASSERT_EQ(played.status, 0) << played.error;
    inks[advance / 50] = InkOf(played.picture);
  }
  EXPECT_NEAR(inks[1].width(), 2 * inks[0].width(), 4);
  EXPECT_NEAR(inks[0].left, 20, 4);
}

// The command-line converter plays metafiles on several threads at once.
TEST(Threads, TextDrawsTheSameOnManyThreadsAtOnce) {
  MetafileBuilder builder = MetafileBuilder::Placeable(200, 60);
  builder.font(-18, 0, "Times New Roman").select(0).textOut(5, 5, "Threads draw text").font(-14, 300, "Arial").select(1);
  std::string metafile = builder.textOut(20, 55, "rotated").bytes();
  TemporaryFolder folder;
  WriteFile(folder / "in.wmf", metafile);
  ASSERT_EQ(WMFToBitmap((folder / "in.wmf").c_str(), (folder / "alone.bmp").c_str()), 0) << PxCodecLastError();
  std::string alone = ReadFile(folder / "alone.bmp");
  std::vector<std::thread> threads;
  std::vector<int> results(8, -1);
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 5 && results[i] <= 0; ++round)
        results[i] = WMFToBitmap((folder / "in.wmf").c_str(), (folder / (std::to_string(i) + ".bmp")).c_str());
    });
  for (std::thread &thread : threads)
    thread.join();
  for (size_t i = 0; i < results.size(); ++i) {
    ASSERT_EQ(results[i], 0);
    EXPECT_EQ(ReadFile(folder / (std::to_string(i) + ".bmp")), alone) << "thread " << i;
  }
}

} // namespace
