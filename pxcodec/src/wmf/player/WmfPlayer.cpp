// The record loop, and the records that change the device context, the object table, the mapping
// and the clip region.
#include "WmfPlayer.h"

#include "CodecError.h"
#include "LittleEndian.h"
#include "Limits.h"
#include "WmfDib.h"
#include "WmfMapping.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace pxcodec {
namespace {

constexpr double kFarthestDevicePixel = 1 << 24; // device coordinates are clamped here so they stay ints
constexpr uint32_t kPaletteIndexColour = 0x01;   // a COLORREF whose high byte is 1 names a palette entry
constexpr size_t kRegionHeaderBytes = 22, kShortRegionHeaderBytes = 20, kRectangleRegionBytes = 8;
constexpr size_t kFontFaceOffset = 18;
constexpr size_t kFontFaceBytes = 32;
constexpr size_t kPatternBrushBitsOffset = 32; // BITMAP16 header, its bits pointer and reserved bytes

template <class... Handlers> struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

bool ChangesWindow(RecordFunction function) {
  return function == RecordFunction::SetWindowOrg || function == RecordFunction::SetWindowExt ||
         function == RecordFunction::OffsetWindowOrg || function == RecordFunction::ScaleWindowExt;
}

// A region: a header (whose object count some writers store in 16 bits, others in 32), then scans,
// each a count of edges, top, bottom, the edges as left-right pairs and the count again. Some writers
// store a rectangle alone, as other records store one (bottom, right, top, left); a record too short
// for either holds an empty region.
QRegion ReadRegion(const WmfRecord &record) {
  if (record.bytes() == kRectangleRegionBytes) {
    QRect rect(QPoint(record.s16(3), record.s16(2)), QPoint(record.s16(1) - 1, record.s16(0) - 1));
    return rect.isValid() ? QRegion(rect) : QRegion();
  }
  if (record.bytes() < kShortRegionHeaderBytes)
    return {};
  size_t headerBytes = record.u16(3) == record.bytes() ? kShortRegionHeaderBytes : kRegionHeaderBytes;
  if (record.bytes() < headerBytes)
    Fail(PXCODEC_ERROR_MALFORMED, "a region record is shorter than its header");
  uint16_t scans = record.u16(headerBytes / 2 - 6);
  size_t at = headerBytes;
  std::vector<QRect> rects;
  for (uint16_t scan = 0; scan < scans; ++scan) {
    const uint8_t *head = record.span(at, 6);
    uint16_t edges = ReadU16(head);
    int16_t top = ReadS16(head + 2), bottom = ReadS16(head + 4);
    if (edges % 2 != 0)
      Fail(PXCODEC_ERROR_MALFORMED, "a region scan has an odd number of edges");
    const uint8_t *pairs = record.span(at + 6, size_t{edges} * 2 + 2);
    for (uint16_t pair = 0; pair < edges / 2; ++pair) {
      int16_t left = ReadS16(pairs + 4 * pair), right = ReadS16(pairs + 4 * pair + 2);
      if (right > left && bottom > top)
        rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    at += 6 + size_t{edges} * 2 + 2;
  }
  QRegion region;
  region.setRects(rects.data(), int(rects.size()));
  return region;
}

WmfFont ReadFont(const WmfRecord &record) {
  WmfFont font;
  font.height = record.s16(0);
  font.width = record.s16(1);
  font.escapement = record.s16(2);
  font.weight = record.s16(4);
  const uint8_t *flags = record.span(10, 8);
  font.italic = flags[0] != 0;
  font.underline = flags[1] != 0;
  font.strikeOut = flags[2] != 0;
  font.charset = flags[3];
  font.pitchAndFamily = flags[7];
  size_t faceBytes = std::min(kFontFaceBytes, record.bytesFrom(kFontFaceOffset));
  const uint8_t *face = record.span(kFontFaceOffset, faceBytes);
  font.face = QByteArray(reinterpret_cast<const char *>(face), qsizetype(std::find(face, face + faceBytes, 0) - face));
  return font;
}

WmfPalette ReadPalette(const WmfRecord &record) {
  uint16_t count = record.u16(1);
  const uint8_t *entries = record.span(4, size_t{count} * 4);
  WmfPalette palette;
  for (uint16_t i = 0; i < count; ++i)
    palette.colours.append(qRgb(entries[4 * i], entries[4 * i + 1], entries[4 * i + 2]));
  return palette;
}

} // namespace

WmfPlayer::WmfPlayer(WmfRecordReader &reader, const PlayFrame &frame, const CodecSettings &settings)
    : reader_(reader), frame_(frame), settings_(settings) {}

Measurement WmfPlayer::measure() {
  target_ = nullptr;
  bandTop_ = 0;
  run();
  return measurement_;
}

void WmfPlayer::play(QImage &target, int bandTop) {
  target_ = &target;
  bandTop_ = bandTop;
  painter_.emplace(&target);
  // Shapes stay aliased, as the Windows graphics interface draws them and as raster operations need.
  painter_->setRenderHint(QPainter::TextAntialiasing);
  painter_->setBrushOrigin(0, -bandTop);
  try {
    run();
  } catch (...) { // the painter must end before the caller's target goes
    painter_.reset();
    target_ = nullptr;
    throw;
  }
  painter_.reset();
  target_ = nullptr;
}

void WmfPlayer::takeBitmaps(WmfPlayer &other) {
  bitmaps_ = std::move(other.bitmaps_);
  bitmapBytes_ = std::exchange(other.bitmapBytes_, 0);
}

void WmfPlayer::reset() {
  dc_ = DeviceContext{};
  dc_.windowOrg = frame_.windowOrg;
  dc_.windowExt = frame_.windowExt;
  dc_.viewportExt = {frame_.width, frame_.height};
  saved_.clear();
  objects_ = WmfObjectTable{};
  measurement_ = Measurement{};
  drawnPixels_ = 0;
  floodFilledPixels_ = 0;
  recordNumber_ = 0;
  reader_.rewind();
}

void WmfPlayer::run() {
  reset();
  WmfRecord record;
  while (reader_.next(record)) {
    dispatch(record);
    ++recordNumber_;
  }
  if (reader_.cutShort())
    measurement_.warnings.push_back("the file ends inside a record; the picture stops before it");
}

void WmfPlayer::dispatch(const WmfRecord &record) {
  using F = RecordFunction;
  switch (record.function) {
  case F::SaveDc:
    if (saved_.size() < kMaxSavedStates)
      saved_.push_back(dc_);
    break;
  case F::RestoreDc: restoreState(record.s16(0)); break;
  case F::SetBkMode: dc_.backgroundMode = record.u16(0); break;
  case F::SetMapMode:
    if (record.u16(0) >= kMapText && record.u16(0) <= kMapAnisotropic)
      dc_.mapMode = record.u16(0);
    if (!measurement_.drawn)
      measurement_.mapMode = dc_.mapMode;
    break;
  case F::SetRop2: dc_.rop2 = record.u16(0); break;
  case F::SetPolyFillMode: dc_.polyFillMode = record.u16(0); break;
  case F::SetStretchBltMode: dc_.stretchMode = record.u16(0); break;
  case F::SetTextCharExtra: dc_.charExtra = record.s16(0); break;
  case F::SetTextAlign: dc_.textAlign = record.u16(0); break;
  case F::SetBkColor: dc_.backgroundColour = colourOf(record.u32(0)); break;
  case F::SetTextColor: dc_.textColour = colourOf(record.u32(0)); break;
  case F::SetTextJustification:
    dc_.breakCount = record.s16(0);
    dc_.breakExtra = record.s16(1);
    break;
  case F::SetWindowOrg:
  case F::SetWindowExt:
  case F::OffsetWindowOrg:
  case F::ScaleWindowExt: setWindow(record); break;
  case F::MoveTo: dc_.currentPosition = QPoint(record.s16(1), record.s16(0)); break;
  case F::CreatePenIndirect:
  case F::CreateBrushIndirect:
  case F::CreateFontIndirect:
  case F::CreatePalette:
  case F::CreateRegion:
  case F::CreatePatternBrush:
  case F::DibCreatePatternBrush: createObject(record); break;
  case F::SelectObject:
  case F::SelectPalette: selectObject(record.u16(0)); break;
  case F::DeleteObject: objects_.remove(record.u16(0)); break;
  case F::IntersectClipRect:
  case F::ExcludeClipRect: clipRect(record); break;
  case F::SelectClipRegion: selectClipRegion(record.u16(0)); break;
  case F::OffsetClipRegion: offsetClip(record); break;
  case F::LineTo: lineTo(record); break;
  case F::Rectangle:
  case F::RoundRect:
  case F::Ellipse: drawShape(record); break;
  case F::Polygon:
  case F::PolyPolygon: drawPolygons(record); break;
  case F::Polyline: drawPolyline(record); break;
  case F::Arc:
  case F::Pie:
  case F::Chord: drawArc(record); break;
  case F::FillRegion:
  case F::FrameRegion:
  case F::InvertRegion:
  case F::PaintRegion: paintRegion(record); break;
  case F::SetPixel: setPixel(record); break;
  case F::FloodFill:
  case F::ExtFloodFill: floodFill(record); break;
  case F::TextOut:
  case F::ExtTextOut: drawText(record); break;
  case F::PatBlt:
  case F::BitBlt:
  case F::StretchBlt:
  case F::DibBitBlt:
  case F::DibStretchBlt:
  case F::StretchDib:
  case F::SetDibToDev: drawBitmap(record); break;
  case F::SetViewportOrg:
  case F::SetViewportExt:
  case F::OffsetViewportOrg:
  case F::ScaleViewportExt: setViewport(record); break;
  // Escapes pass data to printer drivers; they draw nothing. Palette animation and realisation change
  // no colour already chosen; relative coordinates, the font mapper's aspect flag and the layout
  // direction do not change what these records draw.
  case F::RealizePalette:
  case F::SetPaletteEntries:
  case F::ResizePalette:
  case F::AnimatePalette:
  case F::Escape:
  case F::SetRelAbs:
  case F::SetMapperFlags:
  case F::SetLayout:
  case F::Eof: break;
  }
}

void WmfPlayer::createObject(const WmfRecord &record) {
  switch (record.function) {
  case RecordFunction::CreatePenIndirect:
    objects_.add(WmfPen{record.u16(0), record.s16(1), colourOf(record.u32(3))});
    break;
  case RecordFunction::CreateBrushIndirect: {
    WmfBrush brush{record.u16(0), colourOf(record.u32(1)), record.u16(3), {}, false};
    if (brush.style != kBrushNull && brush.style != kBrushHatched)
      brush.style = kBrushSolid; // a pattern brush needs its bitmap, which only the pattern records carry
    objects_.add(brush);
    break;
  }
  case RecordFunction::CreateFontIndirect: objects_.add(ReadFont(record)); break;
  case RecordFunction::CreatePalette: objects_.add(ReadPalette(record)); break;
  case RecordFunction::CreateRegion: objects_.add(ReadRegion(record)); break;
  case RecordFunction::CreatePatternBrush:
  case RecordFunction::DibCreatePatternBrush: objects_.add(patternBrush(record)); break;
  default: break;
  }
}

// A pattern repeats from the picture's origin, so no more of its bitmap than the picture's size is
// ever drawn: only that much is decoded, and only when there is a picture to draw on.
WmfBrush WmfPlayer::patternBrush(const WmfRecord &record) {
  bool device = record.function == RecordFunction::CreatePatternBrush;
  size_t at = device ? 0 : 4;
  DibBytes bytes{record.span(at, record.bytesFrom(at)), record.bytesFrom(at)};
  // DIBCREATEPATTERNBRUSH holds a DIB, or with BS_PATTERN in some writers a device bitmap.
  device = device || (record.u16(0) == kBrushPattern && !LooksLikeDib(bytes));
  if (!target_)
    return WmfBrush{kBrushPattern, qRgb(0, 0, 0), 0, {}, false};
  QSize tile(frame_.width, frame_.height);
  const StoredBitmap &stored = storedBitmap([&](const CodecSettings &limits) {
    StoredBitmap bitmap;
    if (device)
      bitmap.picture.image = DecodeBitmap16(bytes, at == 0 ? kPatternBrushBitsOffset : kBitmap16BitsOffset, limits,
                                            dc_.palette, tile);
    else
      bitmap.picture = DecodeDib(bytes, limits, dc_.palette, record.u16(1) == kDibPaletteColours, tile);
    return bitmap;
  });
  const QImage &image = stored.picture.image;
  if (device)
    return WmfBrush{kBrushPattern, qRgb(0, 0, 0), 0, image, IsMonochrome(image)};
  return WmfBrush{image.isNull() ? kBrushNull : kBrushDibPatternPt, qRgb(0, 0, 0), 0, stored.colours, false};
}

const StoredBitmap &WmfPlayer::storedBitmap(const std::function<StoredBitmap(const CodecSettings &)> &decode) {
  if (auto found = bitmaps_.find(recordNumber_); found != bitmaps_.end())
    return found->second;
  // What the bitmaps kept leave, and while playing the two renderings of the band.
  uint64_t held = bitmapBytes_ + (target_ ? 2 * uint64_t(target_->sizeInBytes()) : 0);
  CodecSettings limits = settings_;
  uint64_t allowed = settings_.memoryAllowed();
  limits.memoryLimit = allowed > held ? allowed - held : 1;
  StoredBitmap bitmap = decode(limits);
  const QImage &image = bitmap.picture.image;
  if (!image.isNull()) {
    bool converted = image.format() != QImage::Format_ARGB32;
    CheckMemory(uint64_t(image.sizeInBytes()) * (converted ? 5 : 1), limits, "a bitmap in a metafile record");
    bitmap.colours = converted ? image.convertToFormat(QImage::Format_ARGB32) : image;
    bitmapBytes_ += uint64_t(image.sizeInBytes()) + (converted ? uint64_t(bitmap.colours.sizeInBytes()) : 0);
  }
  return bitmaps_.emplace(recordNumber_, std::move(bitmap)).first->second;
}

void WmfPlayer::selectObject(uint16_t index) {
  const WmfObject *object = objects_.find(index);
  if (object == nullptr)
    return;
  std::visit(Overloaded{
                 [](const std::monostate &) {},
                 [this](const WmfPen &pen) { dc_.pen = pen; },
                 [this](const WmfBrush &brush) { dc_.brush = brush; },
                 [this](const WmfFont &font) { dc_.font = font; },
                 [this](const QRegion &region) { setClip(deviceRegion(region)); },
                 [this](const WmfPalette &palette) { dc_.palette = palette.colours; },
             },
             *object);
}

void WmfPlayer::restoreState(int16_t which) {
  int64_t depth = int64_t(saved_.size());
  int64_t index = which < 0 ? depth + which : int64_t{which} - 1;
  if (which == 0 || index < 0 || index >= depth)
    return;
  dc_ = saved_[size_t(index)];
  saved_.resize(size_t(index));
}

void WmfPlayer::setWindow(const WmfRecord &record) {
  bool scalable = dc_.mapMode == kMapIsotropic || dc_.mapMode == kMapAnisotropic;
  QPoint point(record.s16(1), record.s16(0));
  auto setExtent = [&](Extent &extent, int64_t x, int64_t y) {
    if (scalable && x != 0 && y != 0 && std::abs(x) <= INT32_MAX && std::abs(y) <= INT32_MAX)
      extent = {int32_t(x), int32_t(y)};
  };
  auto scaleExtent = [&](Extent &extent) { // x numerator, x denominator, y numerator, y denominator
    int16_t yDenominator = record.s16(0), yNumerator = record.s16(1), xDenominator = record.s16(2), xNumerator = record.s16(3);
    if (xDenominator != 0 && yDenominator != 0)
      setExtent(extent, int64_t{extent.x} * xNumerator / xDenominator, int64_t{extent.y} * yNumerator / yDenominator);
  };
  switch (record.function) {
  case RecordFunction::SetWindowOrg: dc_.windowOrg = point; break;
  case RecordFunction::SetWindowExt: setExtent(dc_.windowExt, point.x(), point.y()); break;
  case RecordFunction::OffsetWindowOrg: dc_.windowOrg += point; break;
  case RecordFunction::ScaleWindowExt: scaleExtent(dc_.windowExt); break;
  default: break;
  }
  noteStateBeforeDrawing(record);
}

// The window a picture without a placeable header is sized by. A mode with a physical unit ignores
// the extent, but the extent the file states there still says how large the picture is; MM_TEXT
// ignores it and says nothing.
// The frame, not the file, sizes the picture: the viewport extent a file states only says how many of
// its device's units span the frame, and its viewport origin moves the drawing by that share of the
// frame (by logical units at the current scale when the file states no extent).
void WmfPlayer::setViewport(const WmfRecord &record) {
  QPoint point(record.s16(1), record.s16(0));
  switch (record.function) {
  case RecordFunction::SetViewportExt:
    if (point.x() != 0 && point.y() != 0)
      dc_.statedViewportExt = Extent{point.x(), point.y()};
    break;
  case RecordFunction::SetViewportOrg: dc_.viewportOrg = viewportPixels(point); break;
  case RecordFunction::OffsetViewportOrg: dc_.viewportOrg += viewportPixels(point); break;
  default: break;
  }
}

QPoint WmfPlayer::viewportPixels(QPoint units) const {
  Scale scale = MappingScale(dc_);
  double perX = std::abs(scale.x), perY = std::abs(scale.y);
  if (dc_.statedViewportExt) {
    perX = double(frame_.width) / std::abs(double(dc_.statedViewportExt->x));
    perY = double(frame_.height) / std::abs(double(dc_.statedViewportExt->y));
  }
  return {int(std::lround(units.x() * perX)), int(std::lround(units.y() * perY))};
}

void WmfPlayer::noteStateBeforeDrawing(const WmfRecord &record) {
  if (measurement_.drawn || !ChangesWindow(record.function))
    return;
  measurement_.windowOrg = dc_.windowOrg;
  if (record.function == RecordFunction::SetWindowExt && PhysicalUnitPixels(dc_.mapMode) > 0) {
    if (record.s16(0) != 0 && record.s16(1) != 0)
      measurement_.windowExt = Extent{record.s16(1), record.s16(0)};
  } else if ((record.function == RecordFunction::SetWindowExt || record.function == RecordFunction::ScaleWindowExt) &&
             (dc_.mapMode == kMapIsotropic || dc_.mapMode == kMapAnisotropic)) {
    measurement_.windowExt = dc_.windowExt;
  }
}

QRgb WmfPlayer::colourOf(uint32_t colourRef) const {
  if (colourRef >> 24 == kPaletteIndexColour)
    return dc_.palette.value(colourRef & 0xFFFF, qRgb(0, 0, 0));
  return qRgb(colourRef & 0xFF, (colourRef >> 8) & 0xFF, (colourRef >> 16) & 0xFF);
}

QPointF WmfPlayer::toDevice(double x, double y) const {
  QPointF device = ToDevice(dc_, x, y);
  auto pixel = [](double v) { return std::clamp(std::round(v), -kFarthestDevicePixel, kFarthestDevicePixel); };
  return {pixel(device.x()), pixel(device.y()) - bandTop_};
}

// Records store a rectangle as bottom, right, top, left.
QRectF WmfPlayer::rectOf(const WmfRecord &record, size_t firstWord) const {
  int16_t bottom = record.s16(firstWord), right = record.s16(firstWord + 1);
  int16_t top = record.s16(firstWord + 2), left = record.s16(firstWord + 3);
  return QRectF(toDevice(left, top), toDevice(right, bottom)).normalized();
}

QRegion WmfPlayer::deviceRegion(const QRegion &logical) const {
  std::vector<QRect> rects;
  for (const QRect &rect : logical) {
    QRectF device = QRectF(toDevice(rect.left(), rect.top()), toDevice(rect.right() + 1, rect.bottom() + 1)).normalized();
    rects.push_back(device.toRect());
  }
  QRegion region;
  region.setRects(rects.data(), int(rects.size()));
  return region;
}

void WmfPlayer::clipRect(const WmfRecord &record) {
  QRect rect = rectOf(record, 0).toRect();
  QRegion picture(QRect(0, -bandTop_, frame_.width, frame_.height));
  if (record.function == RecordFunction::IntersectClipRect)
    setClip(dc_.clip ? dc_.clip->intersected(rect) : QRegion(rect));
  else
    setClip(dc_.clip.value_or(picture).subtracted(rect));
}

void WmfPlayer::selectClipRegion(uint16_t index) {
  const WmfObject *object = objects_.find(index);
  if (object != nullptr && std::holds_alternative<QRegion>(*object))
    setClip(deviceRegion(std::get<QRegion>(*object)));
  else
    dc_.clip.reset(); // no region: clipping ends
}

void WmfPlayer::offsetClip(const WmfRecord &record) {
  if (!dc_.clip)
    return;
  Scale scale = MappingScale(dc_);
  dc_.clip->translate(int(std::lround(record.s16(1) * scale.x)), int(std::lround(record.s16(0) * scale.y)));
}

void WmfPlayer::applyClip() {
  if (dc_.clip)
    painter_->setClipRegion(*dc_.clip);
  else
    painter_->setClipping(false);
}

void WmfPlayer::noteDrawn(const QRectF &deviceBounds) {
  if (measurement_.drawn)
    measurement_.soleBitmap.reset();
  measurement_.drawn = true;
  measurement_.drawnBounds |= deviceBounds;
  QRectF covered = deviceBounds & QRectF(0, -bandTop_, frame_.width, frame_.height);
  chargeDrawn(uint64_t(std::max(0.0, covered.width()) * std::max(0.0, covered.height())));
}

void WmfPlayer::chargeDrawn(uint64_t pixels) {
  drawnPixels_ += pixels;
  if (drawnPixels_ > kMaxDrawnPixels)
    Fail(PXCODEC_ERROR_LIMIT, "the metafile draws more than " + std::to_string(kMaxDrawnPixels) + " pixels");
}

void WmfPlayer::setClip(QRegion region) {
  if (region.rectCount() > kMaxClipRects)
    Fail(PXCODEC_ERROR_LIMIT, "a clip region of more than " + std::to_string(kMaxClipRects) + " rectangles");
  dc_.clip = std::move(region);
}

} // namespace pxcodec
