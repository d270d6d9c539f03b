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
                    DecodeCase{"abpS\xA5\xB3\xD6\xF2", 2, "Symbol", u"αβπΣ∞≥√∫"},
                    DecodeCase{"\xFC\xFB\x4A", 2, "Wingdings", u"✓✗☺"},
                    DecodeCase{"\x4B\x4C", 2, "MT Extra", u"…⋯"},
                    DecodeCase{"AB", 2, "Wingdings 2", u"\uF041\uF042"}));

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
  EXPECT_EQ(SubstituteFamily("Wingdings", 2, 0, SymbolFont::Wingdings), "DejaVu Sans");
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
