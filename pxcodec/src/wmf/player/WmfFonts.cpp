#include "WmfFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace pxcodec {
namespace {

constexpr double kDefaultHeightPixels = 16; // a height of 0 asks for the default size
constexpr double kMeasureSize = 100;
constexpr uint8_t kFamilyRoman = 0x10, kFamilySwiss = 0x20, kFamilyModern = 0x30, kFixedPitch = 0x01;

struct Substitute {
  std::string_view face; // lower case
  const char *family;
};

constexpr const char *kSans = "Liberation Sans";
constexpr const char *kSerif = "Liberation Serif";
constexpr const char *kMono = "Liberation Mono";
constexpr const char *kSymbolCodes = "Standard Symbols PS"; // Symbol's glyphs, widths and encoding
constexpr const char *kMathematics = "DejaVu Serif"; // Greek and mathematics, where the above is missing
// Dingbats, arrows and shapes: the first has nearly all the picture fonts' characters, and the
// characters it lacks come from the fonts Qt falls back on (DejaVu Sans, Noto Sans Symbols).
constexpr const char *kPictures = "Noto Sans Symbols2";
constexpr const char *kOtherPictures = "DejaVu Sans";

// Metric-compatible families first (same advance widths, so lines break and fill as drawn on
// Windows); the rest get the nearest installed design.
constexpr std::array kSubstitutes{
    Substitute{"arial", kSans},
    Substitute{"helvetica", kSans},
    Substitute{"arial narrow", "Nimbus Sans Narrow"},
    Substitute{"ms sans serif", kSans},
    Substitute{"microsoft sans serif", kSans},
    Substitute{"tahoma", kSans},
    Substitute{"verdana", "DejaVu Sans"},
    Substitute{"segoe ui", kSans},
    Substitute{"calibri", "Carlito"},
    Substitute{"univers", kSans},
    Substitute{"swiss", kSans},
    Substitute{"century gothic", "URW Gothic"},
    Substitute{"times new roman", kSerif},
    Substitute{"times", kSerif},
    Substitute{"tms rmn", kSerif},
    Substitute{"ms serif", kSerif},
    Substitute{"roman", kSerif},
    Substitute{"cambria", "Caladea"},
    Substitute{"georgia", kSerif},
    Substitute{"garamond", kSerif},
    Substitute{"book antiqua", "P052"},
    Substitute{"palatino linotype", "P052"},
    Substitute{"bookman old style", "URW Bookman"},
    Substitute{"century schoolbook", "C059"},
    Substitute{"courier new", kMono},
    Substitute{"courier", kMono},
    Substitute{"consolas", kMono},
    Substitute{"lucida console", kMono},
    Substitute{"fixedsys", kMono},
    Substitute{"terminal", kMono},
    Substitute{"modern", kMono},
};

enum class CjkScript { None, Japanese, SimplifiedChinese, TraditionalChinese, Korean };

CjkScript ScriptOfCharset(uint8_t charset) {
  switch (charset) {
  case 128: return CjkScript::Japanese;
  case 134: return CjkScript::SimplifiedChinese;
  case 136: return CjkScript::TraditionalChinese;
  case 129:
  case 130: return CjkScript::Korean;
  }
  return CjkScript::None;
}

// CJK faces by their Latin names or the first characters of their native ones.
CjkScript ScriptOfFace(const QString &face) {
  static constexpr std::array<std::pair<std::u16string_view, CjkScript>, 16> kFaces{{
      {u"ms mincho", CjkScript::Japanese},      {u"ms pmincho", CjkScript::Japanese},
      {u"ms gothic", CjkScript::Japanese},      {u"ms pgothic", CjkScript::Japanese},
      {u"ms ui gothic", CjkScript::Japanese},   {u"meiryo", CjkScript::Japanese},
      {u"ｍｓ", CjkScript::Japanese},            {u"simsun", CjkScript::SimplifiedChinese},
      {u"simhei", CjkScript::SimplifiedChinese}, {u"nsimsun", CjkScript::SimplifiedChinese},
      {u"microsoft yahei", CjkScript::SimplifiedChinese}, {u"mingliu", CjkScript::TraditionalChinese},
      {u"pmingliu", CjkScript::TraditionalChinese}, {u"batang", CjkScript::Korean},
      {u"gulim", CjkScript::Korean},            {u"dotum", CjkScript::Korean},
  }};
  QString name = face.toLower();
  for (const auto &[prefix, script] : kFaces)
    if (name.startsWith(QStringView(prefix)))
      return script;
  for (QChar c : face)
    if (c.unicode() >= 0x3000)
      return CjkScript::Japanese;
  return CjkScript::None;
}

QString CjkFamily(CjkScript script, bool serif) {
  QString base = serif ? QStringLiteral("Noto Serif CJK ") : QStringLiteral("Noto Sans CJK ");
  switch (script) {
  case CjkScript::SimplifiedChinese: return base + "SC";
  case CjkScript::TraditionalChinese: return base + "TC";
  case CjkScript::Korean: return base + "KR";
  default: return base + "JP";
  }
}

bool LooksSerif(const QString &face) {
  QString name = face.toLower();
  return name.contains(u"mincho") || name.contains(u"sun") || name.contains(u"ming") || name.contains(u"batang") ||
         name.contains(u"明朝");
}

} // namespace

QString SubstituteFamily(const QString &face, uint8_t charset, uint8_t pitchAndFamily, SymbolFont symbolFont) {
  if (symbolFont == SymbolFont::Symbol)
    return QFontDatabase::hasFamily(kSymbolCodes) ? kSymbolCodes : kMathematics;
  if (symbolFont == SymbolFont::MtExtra)
    return kMathematics;
  if (symbolFont != SymbolFont::None) // the picture fonts
    return QFontDatabase::hasFamily(kPictures) ? kPictures : kOtherPictures;
  CjkScript script = ScriptOfFace(face);
  if (script == CjkScript::None)
    script = ScriptOfCharset(charset);
  if (script != CjkScript::None)
    return CjkFamily(script, LooksSerif(face));
  QByteArray name = face.trimmed().toLower().toUtf8();
  for (const Substitute &substitute : kSubstitutes)
    if (std::string_view(name.constData(), size_t(name.size())) == substitute.face)
      return substitute.family;
  if (!face.trimmed().isEmpty() && QFontDatabase::hasFamily(face.trimmed()))
    return face.trimmed();
  switch (pitchAndFamily & 0xF0) {
  case kFamilyRoman: return kSerif;
  case kFamilyModern: return kMono;
  case kFamilySwiss: return kSans;
  }
  return (pitchAndFamily & 0x03) == kFixedPitch ? kMono : kSans;
}

bool ShowsSymbolCodes(const QString &family) { return family == QLatin1String(kSymbolCodes); }

QFont RealiseFont(const WmfFont &font, const QString &family, double heightPixels, double widthPixels) {
  QFont qfont(family);
  qfont.setStyleStrategy(QFont::PreferOutline);
  qfont.setWeight(QFont::Weight(std::clamp<int>(font.weight == 0 ? 400 : font.weight, 1, 1000)));
  qfont.setItalic(font.italic);
  qfont.setUnderline(font.underline);
  qfont.setStrikeOut(font.strikeOut);
  qfont.setKerning(false);
  double size = heightPixels == 0 ? kDefaultHeightPixels : std::abs(heightPixels);
  if (heightPixels > 0) { // a cell height holds the internal leading too: take the em size from it
    qfont.setPixelSize(int(kMeasureSize));
    QFontMetricsF metrics(qfont);
    if (metrics.height() > 0)
      size = size * kMeasureSize / metrics.height();
  }
  qfont.setPixelSize(std::max(1, int(std::lround(size))));
  if (widthPixels > 0) {
    QFontMetricsF metrics(qfont);
    double natural = metrics.averageCharWidth();
    if (natural > 0)
      qfont.setStretch(std::clamp(int(std::lround(100 * widthPixels / natural)), 1, 4000));
  }
  return qfont;
}

} // namespace pxcodec
