// Turns the bytes of a metafile string into Unicode characters by the font's charset (the Windows
// ANSI code pages, Shift-JIS, GB2312, Big5, Hangul, Johab), or for the Symbol, Wingdings and MT Extra
// fonts into the characters their glyphs show.
#pragma once

#include "WmfDeviceContext.h"

#include <QString>

#include <iconv.h>
#include <map>
#include <vector>

namespace pxcodec {

inline constexpr uint8_t kSymbolCharset = 2;

// Unmapped: a picture font without a table here (Wingdings 2 and 3, Webdings, Marlett), whose codes
// are not letters either; they are drawn as the private-use characters Windows gives them.
enum class SymbolFont { None, Symbol, Wingdings, MtExtra, Unmapped };

SymbolFont SymbolFontOf(const QString &face);

struct DecodedCharacter {
  QString text;   // one character, or a surrogate pair
  size_t bytes;   // how many bytes of the string it took (2 for a double-byte character)
};

class WmfTextDecoder {
public:
  WmfTextDecoder() = default;
  ~WmfTextDecoder();
  WmfTextDecoder(const WmfTextDecoder &) = delete;
  WmfTextDecoder &operator=(const WmfTextDecoder &) = delete;

  std::vector<DecodedCharacter> decode(const QByteArray &bytes, uint8_t charset, SymbolFont symbolFont);
  // A face name, which a font record stores in its own charset.
  QString decodeFace(const QByteArray &face, uint8_t charset);

private:
  QString decodeCharacter(const char *bytes, size_t count, uint8_t charset);
  iconv_t converterFor(uint8_t charset);

  std::map<uint8_t, iconv_t> converters_;
};

} // namespace pxcodec
