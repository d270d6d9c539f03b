// Lines, polygons, rectangles, ellipses, arcs, regions and pixels: filled with the selected brush
// and outlined with the selected pen, through the binary raster operation of SETROP2.
#include "CodecError.h"
#include "LittleEndian.h"
#include "WmfMapping.h"
#include "WmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace pxcodec {
namespace {

constexpr uint16_t kPenStyleMask = 0x000F, kPenCapMask = 0x0F00, kPenJoinMask = 0xF000;
constexpr uint16_t kCapSquare = 0x0100, kCapFlat = 0x0200, kJoinBevel = 0x1000, kJoinMiter = 0x2000;
constexpr uint16_t kRop2Nop = 11;
constexpr uint16_t kFloodSurface = 1;
constexpr int kHatchSize = 8;
constexpr uint16_t kFillWinding = 2;
constexpr double kOutlineReach = 0.5;

// SETROP2's sixteen operations on pen or brush (P) and destination (D), as Qt's raster operations.
std::optional<QPainter::CompositionMode> CompositionOf(uint16_t rop2) {
  using M = QPainter::CompositionMode;
  switch (rop2) {
  case 1: return M::RasterOp_ClearDestination;
  case 2: return M::RasterOp_NotSourceAndNotDestination;
  case 3: return M::RasterOp_NotSourceAndDestination;
  case 4: return M::RasterOp_NotSource;
  case 5: return M::RasterOp_SourceAndNotDestination;
  case 6: return M::RasterOp_NotDestination;
  case 7: return M::RasterOp_SourceXorDestination;
  case 8: return M::RasterOp_NotSourceOrNotDestination;
  case 9: return M::RasterOp_SourceAndDestination;
  case 10: return M::RasterOp_NotSourceXorDestination;
  case kRop2Nop: return std::nullopt;
  case 12: return M::RasterOp_NotSourceOrDestination;
  case 14: return M::RasterOp_SourceOrNotDestination;
  case 15: return M::RasterOp_SourceOrDestination;
  case 16: return M::RasterOp_SetDestination;
  }
  return M::CompositionMode_SourceOver; // R2_COPYPEN and unknown values
}

bool HatchBit(uint16_t hatch, int x, int y) {
  switch (hatch) {
  case 0: return y == kHatchSize - 1;                      // horizontal
  case 1: return x == 0;                                   // vertical
  case 2: return x == y;                                   // forward diagonal, top left to bottom right
  case 3: return x + y == kHatchSize - 1;                  // backward diagonal
  case 4: return x == 0 || y == kHatchSize - 1;            // cross
  default: return x == y || x + y == kHatchSize - 1;       // diagonal cross
  }
}

// Pixel lengths of the dashes and gaps of a one-pixel pen.
QList<qreal> DashesOf(uint16_t style) {
  switch (style) {
  case kPenDash: return {18, 6};
  case kPenDot: return {3, 3};
  case kPenDashDot: return {9, 6, 3, 6};
  case kPenDashDotDot: return {9, 3, 3, 3, 3, 3};
  }
  return {};
}

QPainterPath PolygonPath(const QPolygonF &polygon, uint16_t fillMode) {
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  path.setFillRule(fillMode == kFillWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return path;
}

// The angle Qt's arcs take for the point where the radial from the centre through `point` meets
// the ellipse inscribed in rect (Qt measures angles on the ellipse scaled to a circle).
double ArcAngle(const QRectF &rect, QPointF point) {
  double dx = (point.x() - rect.center().x()) / std::max(rect.width() / 2, 1e-9);
  double dy = (point.y() - rect.center().y()) / std::max(rect.height() / 2, 1e-9);
  return std::atan2(-dy, dx) * 180 / std::numbers::pi;
}

} // namespace

// The outline of a rectangle, ellipse or arc runs through the pixels inside its right and bottom
// edges, and a shape without a pen fills up to that outline: the bounding box's right and bottom edge
// are not drawn, as the Windows graphics interface draws them.
QRectF WmfPlayer::shapeRect(const WmfRecord &record, size_t firstWord) const {
  return rectOf(record, firstWord).adjusted(0, 0, -1, -1);
}

QBrush WmfPlayer::qtBrush(const WmfBrush &brush) const {
  if (brush.style == kBrushSolid)
    return QBrush(QColor::fromRgb(brush.colour));
  return QBrush(brushTile(brush));
}

// A brush as one tile of pixels, repeated from the device origin: solid colour, a hatch over the
// background colour (or over nothing when the background mode is transparent), or a pattern.
QImage WmfPlayer::brushTile(const WmfBrush &brush) const {
  if (brush.style == kBrushNull) {
    QImage none(1, 1, QImage::Format_ARGB32);
    none.fill(Qt::transparent);
    return none;
  }
  if (brush.style == kBrushHatched) {
    QImage tile(kHatchSize, kHatchSize, QImage::Format_ARGB32);
    QRgb gap = dc_.backgroundMode == kOpaque ? dc_.backgroundColour : qRgba(0, 0, 0, 0);
    for (int y = 0; y < kHatchSize; ++y)
      for (int x = 0; x < kHatchSize; ++x)
        tile.setPixel(x, y, HatchBit(brush.hatch, x, y) ? brush.colour : gap);
    return tile;
  }
  if (brush.style == kBrushPattern || brush.style == kBrushDibPattern || brush.style == kBrushDibPatternPt) {
    if (brush.monochrome)
      return colourBitmap(brush.pattern);
    return brush.pattern.convertToFormat(QImage::Format_ARGB32);
  }
  QImage solid(1, 1, QImage::Format_ARGB32);
  solid.fill(brush.colour);
  return solid;
}

void WmfPlayer::fillPath(const QPainterPath &path, const WmfBrush &brush) {
  std::optional<QPainter::CompositionMode> mode = CompositionOf(dc_.rop2);
  if (brush.style == kBrushNull || !mode)
    return;
  painter_->setCompositionMode(*mode);
  painter_->fillPath(path, qtBrush(brush));
}

void WmfPlayer::strokePath(const QPainterPath &path) {
  uint16_t style = dc_.pen.style & kPenStyleMask;
  std::optional<QPainter::CompositionMode> mode = CompositionOf(dc_.rop2);
  if (style == kPenNull || !mode)
    return;
  double width = std::abs(dc_.pen.width * MappingScale(dc_).x);
  bool cosmetic = width < 1.5; // widths 0 and 1 draw one pixel, whatever the mapping
  QPen pen(QColor::fromRgb(dc_.pen.colour), cosmetic ? 0 : std::round(width));
  uint16_t cap = dc_.pen.style & kPenCapMask, join = dc_.pen.style & kPenJoinMask;
  pen.setCapStyle(cap == kCapFlat ? Qt::FlatCap : cap == kCapSquare ? Qt::SquareCap : Qt::RoundCap);
  pen.setJoinStyle(join == kJoinBevel ? Qt::BevelJoin : join == kJoinMiter ? Qt::MiterJoin : Qt::RoundJoin);
  // Metafile pens are cosmetic: one wider than a pixel draws solid whatever its style.
  QList<qreal> dashes = cosmetic ? DashesOf(style) : QList<qreal>{};
  painter_->setCompositionMode(*mode);
  painter_->setBrush(Qt::NoBrush);
  if (!dashes.isEmpty() && dc_.backgroundMode == kOpaque) { // the gaps show the background colour
    QPen gaps = pen;
    gaps.setColor(QColor::fromRgb(dc_.backgroundColour));
    painter_->strokePath(path, gaps);
  }
  if (!dashes.isEmpty()) {
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern(dashes);
  }
  painter_->strokePath(path, pen);
}

void WmfPlayer::fillAndStroke(const QPainterPath &fill, const QPainterPath &outline) {
  double penWidth = std::abs(dc_.pen.width * MappingScale(dc_).x);
  noteDrawn(outline.boundingRect().adjusted(-penWidth / 2, -penWidth / 2, penWidth / 2 + 1, penWidth / 2 + 1));
  if (!painter_)
    return;
  applyClip();
  if (!fill.isEmpty())
    fillPath(fill, dc_.brush);
  strokePath(outline);
}

void WmfPlayer::drawShape(const WmfRecord &record) {
  size_t first = record.function == RecordFunction::RoundRect ? 2 : 0;
  QRectF rect = shapeRect(record, first);
  QPainterPath path;
  if (record.function == RecordFunction::Ellipse) {
    path.addEllipse(rect);
    // Aliased, an outline reaches the pixel of its right and bottom extreme only when it passes
    // into it: half a pixel more keeps even-sized ellipses from ending a pixel short.
    QPainterPath outline;
    outline.addEllipse(rect.adjusted(0, 0, kOutlineReach, kOutlineReach));
    fillAndStroke(path, outline);
    return;
  }
  if (record.function == RecordFunction::RoundRect) {
    Scale scale = MappingScale(dc_);
    path.addRoundedRect(rect, std::abs(record.s16(1) * scale.x) / 2, std::abs(record.s16(0) * scale.y) / 2);
  } else {
    path.addRect(rect);
  }
  fillAndStroke(path, path);
}

void WmfPlayer::drawPolygons(const WmfRecord &record) {
  bool single = record.function == RecordFunction::Polygon;
  uint16_t polygons = single ? 1 : record.u16(0);
  size_t countsBytes = single ? 0 : size_t{polygons} * 2;
  if (countsBytes > record.bytesFrom(2))
    Fail(PXCODEC_ERROR_MALFORMED, "a POLYPOLYGON record holds fewer polygons than it declares");
  size_t pointAt = 2 + countsBytes;
  QPainterPath fill, outline;
  for (uint16_t i = 0; i < polygons; ++i) {
    uint16_t count = record.u16(single ? 0 : 1 + i);
    if (size_t{count} * 4 > record.bytesFrom(pointAt))
      Fail(PXCODEC_ERROR_MALFORMED, "a polygon record holds fewer points than it declares");
    QPolygonF polygon;
    polygon.reserve(count);
    const uint8_t *points = record.span(pointAt, size_t{count} * 4);
    for (uint16_t p = 0; p < count; ++p)
      polygon.append(toDevice(ReadS16(points + 4 * p), ReadS16(points + 4 * p + 2)));
    pointAt += size_t{count} * 4;
    QPainterPath path = PolygonPath(polygon, dc_.polyFillMode);
    fill.addPath(path);
    outline.addPath(path);
  }
  fill.setFillRule(dc_.polyFillMode == kFillWinding ? Qt::WindingFill : Qt::OddEvenFill);
  fillAndStroke(fill, outline);
}

void WmfPlayer::drawPolyline(const WmfRecord &record) {
  uint16_t count = record.u16(0);
  if (size_t{count} * 4 > record.bytesFrom(2))
    Fail(PXCODEC_ERROR_MALFORMED, "a POLYLINE record holds fewer points than it declares");
  const uint8_t *points = record.span(2, size_t{count} * 4);
  QPolygonF line;
  for (uint16_t p = 0; p < count; ++p)
    line.append(toDevice(ReadS16(points + 4 * p), ReadS16(points + 4 * p + 2)));
  QPainterPath path;
  path.addPolygon(line);
  fillAndStroke(QPainterPath(), path);
}

void WmfPlayer::lineTo(const WmfRecord &record) {
  QPoint to(record.s16(1), record.s16(0));
  QPainterPath path(toDevice(dc_.currentPosition.x(), dc_.currentPosition.y()));
  path.lineTo(toDevice(to.x(), to.y()));
  dc_.currentPosition = to;
  fillAndStroke(QPainterPath(), path);
}

// Arcs run counter-clockwise on the device from the radial through the start point to the radial
// through the end point; equal radials make a whole ellipse.
void WmfPlayer::drawArc(const WmfRecord &record) {
  QPointF end = toDevice(record.s16(1), record.s16(0));
  QPointF start = toDevice(record.s16(3), record.s16(2));
  QRectF rect = shapeRect(record, 4);
  double from = ArcAngle(rect, start);
  double sweep = ArcAngle(rect, end) - from;
  while (sweep <= 0)
    sweep += 360;
  QPainterPath path;
  if (record.function == RecordFunction::Pie) {
    path.moveTo(rect.center());
    path.arcTo(rect, from, sweep);
    path.closeSubpath();
  } else {
    path.arcMoveTo(rect, from);
    path.arcTo(rect, from, sweep);
    if (record.function == RecordFunction::Chord)
      path.closeSubpath();
  }
  fillAndStroke(record.function == RecordFunction::Arc ? QPainterPath() : path, path);
}

void WmfPlayer::paintRegion(const WmfRecord &record) {
  const WmfObject *object = objects_.find(record.u16(0));
  if (object == nullptr || !std::holds_alternative<QRegion>(*object))
    return;
  QRegion region = deviceRegion(std::get<QRegion>(*object));
  noteDrawn(region.boundingRect());
  if (!painter_)
    return;
  applyClip();
  WmfBrush brush = dc_.brush;
  if (record.function == RecordFunction::FillRegion || record.function == RecordFunction::FrameRegion) {
    const WmfObject *named = objects_.find(record.u16(1));
    if (named == nullptr || !std::holds_alternative<WmfBrush>(*named))
      return;
    brush = std::get<WmfBrush>(*named);
  }
  if (record.function == RecordFunction::FrameRegion) { // a border of the given width and height inside
    Scale scale = MappingScale(dc_);
    int width = std::max(1, int(std::lround(std::abs(record.s16(3) * scale.x))));
    int height = std::max(1, int(std::lround(std::abs(record.s16(2) * scale.y))));
    QRegion inner = region.translated(width, 0) & region.translated(-width, 0) & region.translated(0, height) &
                    region.translated(0, -height) & region;
    region -= inner;
  }
  QPainterPath path;
  path.addRegion(region);
  if (record.function == RecordFunction::InvertRegion) {
    painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_->fillPath(path, Qt::black);
    return;
  }
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->fillPath(path, qtBrush(brush));
}

void WmfPlayer::setPixel(const WmfRecord &record) {
  QPointF at = toDevice(record.s16(3), record.s16(2));
  noteDrawn(QRectF(at, QSizeF(1, 1)));
  if (!painter_)
    return;
  applyClip();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_->fillRect(QRectF(at, QSizeF(1, 1)), QColor::fromRgb(colourOf(record.u32(0))));
}

// Fills the pixels connected to the start point that differ from a border colour, or that share a
// surface colour, with the brush. Every pixel filled is charged to the drawing limits as it is found.
void WmfPlayer::floodFill(const WmfRecord &record) {
  bool extended = record.function == RecordFunction::ExtFloodFill;
  size_t first = extended ? 1 : 0;
  FloodRule rule{colourOf(record.u32(first)) & 0x00FFFFFF, extended && record.u16(0) == kFloodSurface};
  QPoint start = toDevice(record.s16(first + 3), record.s16(first + 2)).toPoint();
  noteDrawn(QRectF(start, QSizeF(1, 1)));
  if (!painter_)
    return;
  QBrush brush = qtBrush(dc_.brush);
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  flood_.fill(*target_, start, rule, [this](uint64_t pixels) { chargeFloodFill(pixels); },
              [&](const QRegion &piece) {
                painter_->setClipRegion(dc_.clip ? piece.intersected(*dc_.clip) : piece);
                painter_->fillRect(piece.boundingRect(), brush);
              });
  applyClip();
}

void WmfPlayer::chargeFloodFill(uint64_t pixels) {
  uint64_t limit = kFloodFillsPerPicture * uint64_t(target_->width()) * uint64_t(target_->height());
  floodFilledPixels_ += pixels;
  if (floodFilledPixels_ > limit)
    Fail(PXCODEC_ERROR_LIMIT, "the metafile's flood fills cover more than " + std::to_string(kFloodFillsPerPicture) +
                                  " times its picture");
  chargeDrawn(pixels);
}

} // namespace pxcodec
