#include "WmfTextDecoder.h"

#include "WmfSymbolFonts.h"

#include <cerrno>

namespace pxcodec {
namespace {

constexpr char32_t kPrivateSymbolBase = 0xF000; // where Windows puts a symbol font's codes in Unicode
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

const char *CodePageOf(uint8_t charset) {
  switch (charset) {
  case 77: return "MACINTOSH";
  case 128: return "CP932";
  case 129: return "CP949";
  case 130: return "JOHAB";
  case 134: return "CP936";
  case 136: return "CP950";
  case 161: return "CP1253";
  case 162: return "CP1254";
  case 163: return "CP1258";
  case 177: return "CP1255";
  case 178: return "CP1256";
  case 186: return "CP1257";
  case 204: return "CP1251";
  case 222: return "CP874";
  case 238: return "CP1250";
  case 255: return "CP437";
  }
  return "CP1252"; // ANSI, DEFAULT and anything unknown
}

bool IsLeadByte(uint8_t charset, uint8_t byte) {
  switch (charset) {
  case 128: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  case 130: return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xF9);
  case 129:
  case 134:
  case 136: return byte >= 0x81 && byte <= 0xFE;
  }
  return false;
}

} // namespace

SymbolFont SymbolFontOf(const QString &face) {
  QString name = face.trimmed().toLower();
  if (name == u"symbol" || name == u"mt symbol")
    return SymbolFont::Symbol;
  if (name == u"wingdings")
    return SymbolFont::Wingdings;
  if (name == u"mt extra")
    return SymbolFont::MtExtra;
  if (name == u"wingdings 2" || name == u"wingdings 3" || name == u"webdings" || name == u"marlett")
    return SymbolFont::Unmapped;
  return SymbolFont::None;
}

WmfTextDecoder::~WmfTextDecoder() {
  for (auto &[charset, converter] : converters_)
    if (converter != kNoConverter)
      iconv_close(converter);
}

iconv_t WmfTextDecoder::converterFor(uint8_t charset) {
  auto found = converters_.find(charset);
  if (found != converters_.end())
    return found->second;
  iconv_t converter = iconv_open("UTF-16LE", CodePageOf(charset));
  converters_.emplace(charset, converter);
  return converter;
}

QString WmfTextDecoder::decodeCharacter(const char *bytes, size_t count, uint8_t charset) {
  iconv_t converter = converterFor(charset);
  if (converter == kNoConverter)
    return QString(QChar(uchar(bytes[0])));
  char16_t out[4];
  char *in = const_cast<char *>(bytes);
  char *to = reinterpret_cast<char *>(out);
  size_t inLeft = count, outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &to, &outLeft) == size_t(-1) || inLeft != 0)
    return QString(QChar(0xFFFD));
  return QString::fromUtf16(out, qsizetype((sizeof out - outLeft) / 2));
}

std::vector<DecodedCharacter> WmfTextDecoder::decode(const QByteArray &bytes, uint8_t charset, SymbolFont symbolFont) {
  std::vector<DecodedCharacter> characters;
  for (qsizetype i = 0; i < bytes.size();) {
    auto byte = uint8_t(bytes[i]);
    if (symbolFont != SymbolFont::None) {
      char32_t shown = SymbolFontCharacter(symbolFont, byte);
      if (shown == 0)
        shown = kPrivateSymbolBase + byte;
      characters.push_back({QString::fromUcs4(&shown, 1), 1});
      ++i;
      continue;
    }
    size_t count = IsLeadByte(charset, byte) && i + 1 < bytes.size() ? 2 : 1;
    characters.push_back({decodeCharacter(bytes.constData() + i, count, charset), count});
    i += qsizetype(count);
  }
  return characters;
}

QString WmfTextDecoder::decodeFace(const QByteArray &face, uint8_t charset) {
  QString name;
  for (const DecodedCharacter &character : decode(face, charset == kSymbolCharset ? 0 : charset, SymbolFont::None))
    name += character.text;
  return name;
}

} // namespace pxcodec
