// Bit-block transfers with the Windows ternary raster operations: each destination pixel becomes a
// bitwise function of the source bitmap's pixel, the brush pattern's pixel and its own. The operation's
// index (bits 16-23 of the records' raster operation) is the function's truth table.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <cstdint>

namespace pxcodec {

struct BlitSource {
  const QImage *image = nullptr; // Format_ARGB32; nullptr when the operation takes no source
  QRectF rect;                   // the part of image to stretch over the destination
  bool mirrorX = false, mirrorY = false;
};

struct BlitPattern {
  QImage tile; // Format_ARGB32, repeated from origin; transparent pixels leave the destination alone
  QPoint origin;
};

uint8_t RopIndex(uint32_t rasterOperation);
bool RopUsesSource(uint8_t index);
bool RopUsesPattern(uint8_t index);
uint32_t ApplyRop(uint8_t index, uint32_t pattern, uint32_t source, uint32_t destination);

// Applies the operation to the pixels of destination that lie in clip and in target (Format_RGB32).
// A source with alpha is blended over the destination by SRCCOPY and taken as opaque otherwise.
void RasterBlit(QImage &target, const QRect &destination, const BlitSource &source, const BlitPattern &pattern,
                uint8_t index, const QRegion &clip);

} // namespace pxcodec
