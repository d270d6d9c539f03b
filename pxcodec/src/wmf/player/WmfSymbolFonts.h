// What the glyphs of the Windows symbol fonts show, as Unicode characters: the Symbol font's Greek
// letters and mathematical signs, the pictures, bullets and arrows of Wingdings, Wingdings 2,
// Wingdings 3 and Webdings, and MT Extra's ellipses, embellishments and bracket pieces.
#pragma once

#include <cstdint>

namespace pxcodec {

enum class SymbolFont;

// The character the font's glyph for code shows; 0 when the table has none.
char32_t SymbolFontCharacter(SymbolFont font, uint8_t code);

} // namespace pxcodec
