#include "WmfTextDecoder.h"

#include "WmfSymbolFonts.h"

#include <bit>
#include <cerrno>

namespace pxcodec {
namespace {

constexpr char32_t kPrivateSymbolBase = 0xF000; // where Windows puts a symbol font's codes in Unicode
constexpr const char *kNativeUtf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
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
  if (name == u"wingdings 2")
    return SymbolFont::Wingdings2;
  if (name == u"wingdings 3")
    return SymbolFont::Wingdings3;
  if (name == u"webdings")
    return SymbolFont::Webdings;
  if (name == u"mt extra")
    return SymbolFont::MtExtra;
  if (name == u"marlett")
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
  iconv_t converter = iconv_open(kNativeUtf32, CodePageOf(charset));
  converters_.emplace(charset, converter);
  return converter;
}

// The whole string in one conversion, its end flushed: the Hebrew and Vietnamese converters hold each
// letter back until they see whether a combining mark follows. An invalid or incomplete character
// becomes U+FFFD and the conversion goes on after it.
std::u32string WmfTextDecoder::convert(iconv_t converter, const QByteArray &bytes, uint8_t charset) {
  std::u32string out(size_t(bytes.size()) * 2 + 4, U'\0'); // a byte gives at most two characters
  char *in = const_cast<char *>(bytes.constData());
  char *to = reinterpret_cast<char *>(out.data());
  size_t inLeft = size_t(bytes.size()), outLeft = out.size() * sizeof(char32_t);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0 && iconv(converter, &in, &inLeft, &to, &outLeft) == size_t(-1)) {
    if (errno == E2BIG || outLeft < sizeof(char32_t))
      break;
    size_t skipped = IsLeadByte(charset, uint8_t(*in)) && inLeft > 1 ? 2 : 1;
    *reinterpret_cast<char32_t *>(to) = U'\uFFFD';
    to += sizeof(char32_t);
    outLeft -= sizeof(char32_t);
    in += skipped;
    inLeft -= skipped;
  }
  iconv(converter, nullptr, nullptr, &to, &outLeft);
  out.resize(out.size() - outLeft / sizeof(char32_t));
  return out;
}

std::vector<DecodedCharacter> WmfTextDecoder::decodeText(const QByteArray &bytes, uint8_t charset) {
  std::vector<size_t> widths; // bytes of each single- or double-byte character
  for (qsizetype i = 0; i < bytes.size(); i += qsizetype(widths.back()))
    widths.push_back(IsLeadByte(charset, uint8_t(bytes[i])) && i + 1 < bytes.size() ? 2 : 1);
  iconv_t converter = converterFor(charset);
  std::u32string text;
  if (converter == kNoConverter)
    for (char byte : bytes)
      text += char32_t(uint8_t(byte));
  else
    text = convert(converter, bytes, charset);
  std::vector<DecodedCharacter> characters;
  if (text.size() != widths.size()) {
    if (!text.empty())
      characters.push_back({QString::fromUcs4(text.data(), qsizetype(text.size())), size_t(bytes.size())});
    return characters;
  }
  for (size_t i = 0; i < text.size(); ++i)
    characters.push_back({QString::fromUcs4(&text[i], 1), widths[i]});
  return characters;
}

std::vector<DecodedCharacter> WmfTextDecoder::decode(const QByteArray &bytes, uint8_t charset, SymbolFont symbolFont) {
  if (symbolFont == SymbolFont::None)
    return decodeText(bytes, charset);
  std::vector<DecodedCharacter> characters;
  for (char byte : bytes) {
    char32_t shown = SymbolFontCharacter(symbolFont, uint8_t(byte));
    if (shown == 0)
      shown = kPrivateSymbolBase + uint8_t(byte);
    characters.push_back({QString::fromUcs4(&shown, 1), 1});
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
