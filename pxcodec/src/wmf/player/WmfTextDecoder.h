// Turns the bytes of a metafile string into Unicode characters by the font's charset (the Windows
// ANSI code pages, Shift-JIS, GB2312, Big5, Hangul, Johab), or for the symbol fonts into the
// characters their glyphs show.
#pragma once

#include "WmfDeviceContext.h"

#include <QString>

#include <iconv.h>
#include <map>
#include <string>
#include <vector>

namespace pxcodec {

inline constexpr uint8_t kSymbolCharset = 2;

// Unmapped: a picture font without a table here (Marlett), whose codes are not letters either; they
// are drawn as the private-use characters Windows gives them.
enum class SymbolFont { None, Symbol, Wingdings, Wingdings2, Wingdings3, Webdings, MtExtra, Unmapped };

SymbolFont SymbolFontOf(const QString &face);

// The text some bytes of a string give: one character for each single- or double-byte character,
// except where the converter composed several into fewer characters (a Vietnamese letter and its
// tone mark), which stay together as one piece.
struct DecodedCharacter {
  QString text;
  size_t bytes; // how many bytes of the string it took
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
  std::vector<DecodedCharacter> decodeText(const QByteArray &bytes, uint8_t charset);
  std::u32string convert(iconv_t converter, const QByteArray &bytes, uint8_t charset);
  iconv_t converterFor(uint8_t charset);

  std::map<uint8_t, iconv_t> converters_;
};

} // namespace pxcodec
