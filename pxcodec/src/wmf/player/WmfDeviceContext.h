// The drawing state a metafile changes as it plays, as the Windows graphics interface keeps it in a
// device context: the objects in use, colours and modes, the coordinate mapping and the clip region.
// SaveDC copies all of it; RestoreDC puts a copy back.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace pxcodec {

enum PenStyle : uint16_t { kPenSolid = 0, kPenDash, kPenDot, kPenDashDot, kPenDashDotDot, kPenNull, kPenInsideFrame };
enum BrushStyle : uint16_t { kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2, kBrushPattern = 3, kBrushDibPattern = 5, kBrushDibPatternPt = 6 };
enum MapMode : uint16_t { kMapText = 1, kMapLoMetric, kMapHiMetric, kMapLoEnglish, kMapHiEnglish, kMapTwips, kMapIsotropic, kMapAnisotropic };
enum BackgroundMode : uint16_t { kTransparent = 1, kOpaque = 2 };
enum TextAlign : uint16_t { kAlignUpdateCp = 1, kAlignRight = 2, kAlignCenter = 6, kAlignHorizontal = 6, kAlignBottom = 8, kAlignBaseline = 24, kAlignVertical = 24 };
inline constexpr uint16_t kRop2CopyPen = 13;
inline constexpr uint16_t kFillAlternate = 1;

struct WmfPen {
  uint16_t style = kPenSolid; // line style, end cap and join bits
  int16_t width = 0;          // logical units; 0 draws one pixel wide
  QRgb colour = qRgb(0, 0, 0);
};

struct WmfBrush {
  uint16_t style = kBrushSolid;
  QRgb colour = qRgb(255, 255, 255);
  uint16_t hatch = 0;
  QImage pattern;          // pattern brushes
  bool monochrome = false; // a device-bitmap pattern painted in the text and background colours
};

struct WmfFont {
  int16_t height = 0; // negative: character height; positive: cell height; logical units
  int16_t width = 0;
  int16_t escapement = 0; // tenths of a degree, counter-clockwise
  int16_t weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  uint8_t charset = 0;
  uint8_t pitchAndFamily = 0;
  QByteArray face; // in the font's own charset
};

struct WmfPalette {
  QList<QRgb> colours;
};

using WmfObject = std::variant<std::monostate, WmfPen, WmfBrush, WmfFont, QRegion, WmfPalette>;

struct Extent {
  int32_t x = 1, y = 1;
};

struct DeviceContext {
  uint16_t mapMode = kMapAnisotropic;
  QPoint windowOrg, viewportOrg; // the viewport origin in device pixels
  Extent windowExt, viewportExt;  // the viewport extent is the frame's, in device pixels
  std::optional<Extent> statedViewportExt; // the file's own, in the units of the device it was made on

  WmfPen pen;
  WmfBrush brush;
  WmfFont font;
  QList<QRgb> palette;

  QRgb textColour = qRgb(0, 0, 0);
  QRgb backgroundColour = qRgb(255, 255, 255);
  uint16_t backgroundMode = kOpaque;
  uint16_t polyFillMode = kFillAlternate;
  uint16_t rop2 = kRop2CopyPen;
  uint16_t textAlign = 0;
  uint16_t stretchMode = 1;
  int16_t charExtra = 0;
  int16_t breakExtra = 0, breakCount = 0;
  QPoint currentPosition; // logical

  std::optional<QRegion> clip; // device pixels; none: the whole picture
};

} // namespace pxcodec
