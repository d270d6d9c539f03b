// The installed fonts that stand in for the Windows fonts metafiles name, and the QFont of a metafile
// font object at its size in device pixels.
#pragma once

#include "WmfDeviceContext.h"
#include "WmfTextDecoder.h"

#include <QFont>
#include <QString>

namespace pxcodec {

// The family to draw a Windows face with: a free font of close metrics for the common Windows fonts,
// a CJK font for CJK faces and charsets, one with Greek and mathematics or with pictures for the
// symbol fonts (whose codes are drawn as the Unicode characters they show), otherwise the face itself.
QString SubstituteFamily(const QString &face, uint8_t charset, uint8_t pitchAndFamily, SymbolFont symbolFont);

// Whether family reaches its glyphs by the Symbol font's own codes rather than by Unicode.
bool ShowsSymbolCodes(const QString &family);

// heightPixels follows the font record's sign rule: negative for the character height, positive for
// the cell height; widthPixels is the average character width, 0 for the font's own.
QFont RealiseFont(const WmfFont &font, const QString &family, double heightPixels, double widthPixels);

} // namespace pxcodec
