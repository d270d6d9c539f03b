// Builds small metafiles record by record, for tests that play one feature and look at a few pixels.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Record functions the tests write.
namespace Wmf {
enum : uint16_t {
  SaveDc = 0x001E,
  SetBkMode = 0x0102,
  SetMapMode = 0x0103,
  SetRop2 = 0x0104,
  SetPolyFillMode = 0x0106,
  InvertRegion = 0x012A,
  PaintRegion = 0x012B,
  RestoreDc = 0x0127,
  SelectClipRegion = 0x012C,
  SelectObject = 0x012D,
  SetTextAlign = 0x012E,
  DibCreatePatternBrush = 0x0142,
  DeleteObject = 0x01F0,
  SetBkColor = 0x0201,
  SetTextColor = 0x0209,
  SelectPalette = 0x0234,
  CreatePalette = 0x00F7,
  SetWindowOrg = 0x020B,
  SetWindowExt = 0x020C,
  SetViewportOrg = 0x020D,
  SetViewportExt = 0x020E,
  OffsetViewportOrg = 0x0211,
  LineTo = 0x0213,
  FillRegion = 0x0228,
  MoveTo = 0x0214,
  CreatePenIndirect = 0x02FA,
  CreateFontIndirect = 0x02FB,
  CreateBrushIndirect = 0x02FC,
  Polygon = 0x0324,
  ExcludeClipRect = 0x0415,
  IntersectClipRect = 0x0416,
  Rectangle = 0x041B,
  Ellipse = 0x0418,
  FloodFill = 0x0419,
  ExtFloodFill = 0x0548,
  FrameRegion = 0x0429,
  PolyPolygon = 0x0538,
  Pie = 0x081A,
  TextOut = 0x0521,
  PatBlt = 0x061D,
  BitBlt = 0x0922,
  CreateRegion = 0x06FF,
  ExtTextOut = 0x0A32,
  StretchDib = 0x0F43,
  Escape = 0x0626,
};
constexpr uint32_t kSrcCopy = 0x00CC0020, kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6, kSrcInvert = 0x00660046,
                   kPatCopy = 0x00F00021, kDstInvert = 0x00550009;
constexpr int kTransparent = 1, kOpaque = 2;
} // namespace Wmf

// A colour as a COLORREF: red in the low byte.
constexpr uint32_t ColourRef(int red, int green, int blue) { return uint32_t(red | green << 8 | blue << 16); }

class MetafileBuilder {
public:
  // A placeable metafile of width x height units at 96 units per inch, so one unit is one pixel.
  static MetafileBuilder Placeable(int width, int height);
  // A metafile without the placeable header.
  static MetafileBuilder Plain();

  MetafileBuilder &record(uint16_t function, std::initializer_list<int> words);
  MetafileBuilder &record(uint16_t function, const std::string &parameters);

  MetafileBuilder &solidBrush(uint32_t colour);
  MetafileBuilder &hatchBrush(int hatch, uint32_t colour);
  MetafileBuilder &nullPen();
  MetafileBuilder &pen(int style, int width, uint32_t colour);
  MetafileBuilder &font(int height, int escapement, const std::string &face, int charset = 0);
  MetafileBuilder &select(int index) { return record(Wmf::SelectObject, {index}); }
  MetafileBuilder &rectangle(int left, int top, int right, int bottom) {
    return record(Wmf::Rectangle, {bottom, right, top, left});
  }
  MetafileBuilder &textOut(int x, int y, const std::string &text);
  // A region of one rectangle.
  MetafileBuilder &region(int left, int top, int right, int bottom);
  // STRETCHDIB of a DIB over a destination rectangle, its whole source, with a raster operation.
  MetafileBuilder &stretchDib(int x, int y, int width, int height, uint32_t rop, const std::string &dib);

  // The file: headers, the records and an EOF record (unless left out).
  std::string bytes(bool withEof = true) const;

private:
  bool placeable_ = false;
  int width_ = 0, height_ = 0;
  std::vector<std::string> records_;
};

std::string Words(std::initializer_list<int> words);
std::string Dword(uint32_t value);

// A bottom-up DIB with a BITMAPINFOHEADER: rows top to bottom, one 0xRRGGBB value a pixel, stored
// with the given bits (1 with a black and white table, 24, or 32 with alpha in the top byte).
std::string Dib(int width, int height, int bits, const std::vector<uint32_t> &pixelsTopDown);
