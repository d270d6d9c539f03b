// The layout of a Windows metafile: the optional placeable header, the metafile header, the record
// functions the player understands, and the limits that keep a hostile file from costing without bound.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxcodec {

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr size_t kPlaceableHeaderBytes = 22;
inline constexpr size_t kMetafileHeaderBytes = 18;
inline constexpr uint16_t kMetafileHeaderWords = 9;
inline constexpr uint16_t kMetafileVersion = 0x0300;
inline constexpr size_t kRecordHeaderBytes = 6; // size in words (32 bits), function (16 bits)
inline constexpr uint16_t kDefaultUnitsPerInch = 1440;
inline constexpr uint16_t kPixelsPerInch = 96;
inline constexpr size_t kBitmapInfoHeaderBytes = 40;

// A metafile's coordinates are 16-bit signed numbers.
inline constexpr uint32_t kMaxMetafileCoordinate = 32767;

// Limits of the player.
inline constexpr uint32_t kMaxPlayedSide = 20000;        // pixels a side of the picture drawn
inline constexpr uint64_t kMaxPlayedPixels = 256u << 20; // pixels in all
inline constexpr uint32_t kMaxRecords = 4'000'000;
inline constexpr uint32_t kMaxObjects = 65535;     // the object table's size comes from a 16-bit field
inline constexpr size_t kMaxSavedStates = 1024;    // SaveDC nesting
inline constexpr int kMaxClipRects = 16384;         // rectangles in a clip region
// Pixels all drawing of one pass may cover, counted by the bounds of each drawing within the
// picture: twenty times the largest picture, so a file of many small records cannot draw for hours.
inline constexpr uint64_t kMaxDrawnPixels = uint64_t{20} * kMaxPlayedPixels;
// Flood fills read and test every pixel they fill and its border, several times a shape's cost for
// each: in one pass they may fill, in all, this many times the pixels of the picture played.
inline constexpr uint64_t kFloodFillsPerPicture = 4;
inline constexpr uint64_t kMaxRecordBytes = 1u << 30;
inline constexpr uint32_t kMaxDibSide = 65535;

enum class RecordFunction : uint16_t {
  Eof = 0x0000,
  RealizePalette = 0x0035,
  SetPaletteEntries = 0x0037,
  SaveDc = 0x001E,
  CreatePalette = 0x00F7,
  SetBkMode = 0x0102,
  SetMapMode = 0x0103,
  SetRop2 = 0x0104,
  SetRelAbs = 0x0105,
  SetPolyFillMode = 0x0106,
  SetStretchBltMode = 0x0107,
  SetTextCharExtra = 0x0108,
  RestoreDc = 0x0127,
  InvertRegion = 0x012A,
  PaintRegion = 0x012B,
  SelectClipRegion = 0x012C,
  SelectObject = 0x012D,
  SetTextAlign = 0x012E,
  ResizePalette = 0x0139,
  DibCreatePatternBrush = 0x0142,
  SetLayout = 0x0149,
  DeleteObject = 0x01F0,
  CreatePatternBrush = 0x01F9,
  SetBkColor = 0x0201,
  SetTextColor = 0x0209,
  SetTextJustification = 0x020A,
  SetWindowOrg = 0x020B,
  SetWindowExt = 0x020C,
  SetViewportOrg = 0x020D,
  SetViewportExt = 0x020E,
  OffsetWindowOrg = 0x020F,
  OffsetViewportOrg = 0x0211,
  LineTo = 0x0213,
  MoveTo = 0x0214,
  OffsetClipRegion = 0x0220,
  FillRegion = 0x0228,
  SetMapperFlags = 0x0231,
  SelectPalette = 0x0234,
  CreatePenIndirect = 0x02FA,
  CreateFontIndirect = 0x02FB,
  CreateBrushIndirect = 0x02FC,
  Polygon = 0x0324,
  Polyline = 0x0325,
  ScaleWindowExt = 0x0410,
  ScaleViewportExt = 0x0412,
  ExcludeClipRect = 0x0415,
  IntersectClipRect = 0x0416,
  Ellipse = 0x0418,
  FloodFill = 0x0419,
  Rectangle = 0x041B,
  SetPixel = 0x041F,
  FrameRegion = 0x0429,
  AnimatePalette = 0x0436,
  TextOut = 0x0521,
  PolyPolygon = 0x0538,
  ExtFloodFill = 0x0548,
  RoundRect = 0x061C,
  PatBlt = 0x061D,
  Escape = 0x0626,
  CreateRegion = 0x06FF,
  Arc = 0x0817,
  Pie = 0x081A,
  Chord = 0x0830,
  BitBlt = 0x0922,
  DibBitBlt = 0x0940,
  ExtTextOut = 0x0A32,
  StretchBlt = 0x0B23,
  DibStretchBlt = 0x0B41,
  SetDibToDev = 0x0D33,
  StretchDib = 0x0F43,
};

// Ternary raster operations as the records store them (the operation index in bits 16-23).
inline constexpr uint32_t kSrcCopy = 0x00CC0020;

} // namespace pxcodec
