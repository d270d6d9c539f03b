// The bitmaps inside metafile records, decoded into QImages by the bitmap reader: device-independent
// bitmaps (a BMP without its file header) and the older device bitmaps (BITMAP16), read as the Windows
// graphics interface draws them. Pictures of up to 8 bits come out as Format_Indexed8 with their colour
// table, so that a monochrome bitmap can take the device context's text and background colours; deeper
// ones as Format_ARGB32 (alpha only where the bitmap holds one).
#pragma once

#include "CodecSettings.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pxcodec {

inline constexpr size_t kBitmap16BitsOffset = 10; // where a BITMAP16's pixels follow its header
inline constexpr uint16_t kDibPaletteColours = 1;  // colour usage: the table indexes the logical palette

struct DibBytes {
  const uint8_t *data = nullptr;
  size_t size = 0;
};

struct DibPicture {
  QImage image;
  bool bottomUp = true; // as stored: a record's source rectangle may count from the last row
};

// Decodes a DIB. Its colour table holds RGB entries, or with paletteIndexes, 16-bit indexes into
// the selected logical palette. A table cut short by the pixels that follow it (some writers leave
// it out) is completed from the logical palette, or with black. Fails as malformed or truncated when
// the bitmap breaks its format's rules, as over the limit when it is larger than the player and the
// caller allow or its memory takes more than the settings' memory limit, as unsupported when it is
// valid but not handled. Gives a null image for an embedded JPEG or PNG that cannot be decoded. Given
// a size, only the bitmap's top-left part of that size is decoded (all a pattern's tile needs).
DibPicture DecodeDib(DibBytes dib, const CodecSettings &settings, const QList<QRgb> &logicalPalette = {},
                     bool paletteIndexes = false, std::optional<QSize> most = std::nullopt);

// Decodes a BITMAP16 device bitmap whose pixels start bitsOffset bytes in. A monochrome one comes
// out indexed with black for 0 bits and white for 1 bits; 4 and 8-bit ones, whose colours are the
// recording device's, take the standard VGA colours and the logical palette.
QImage DecodeBitmap16(DibBytes bitmap, size_t bitsOffset, const CodecSettings &settings,
                      const QList<QRgb> &logicalPalette = {}, std::optional<QSize> most = std::nullopt);

// A device bitmap decoded as monochrome.
bool IsMonochrome(const QImage &image);

// True when the bytes start with the size of a DIB header rather than a BITMAP16.
bool LooksLikeDib(DibBytes bytes);

} // namespace pxcodec
