// The bitmap records: PATBLT, BITBLT and STRETCHBLT with device bitmaps, DIBBITBLT, DIBSTRETCHBLT,
// STRETCHDIB and SETDIBTODEV with device-independent ones, each through its ternary raster operation.
#include "CodecError.h"
#include "WmfDib.h"
#include "WmfMapping.h"
#include "WmfPlayer.h"
#include "WmfRasterOperation.h"

#include <cmath>

namespace pxcodec {
namespace {

constexpr uint16_t kStretchHalftone = 4;

// Where a bitmap record keeps its fields, in words from the start of its parameters.
struct BlitLayout {
  size_t rop = 0;
  std::optional<size_t> colourUsage;
  size_t sourceHeight = 0, sourceWidth = 0; // equal to the destination's for unstretched blits
  size_t sourceY = 0, sourceX = 0;
  size_t height = 0, width = 0, y = 0, x = 0;
  size_t bitmapAt = 0; // bytes
  bool deviceIndependent = false;
  bool sourceFromBottom = false; // source y counts from the bitmap's last row
};

// Records without a bitmap are as long as their function's high byte says, and carry one reserved word.
bool HasBitmap(const WmfRecord &record) { return record.words() != (uint16_t(record.function) >> 8); }

BlitLayout LayoutOf(const WmfRecord &record) {
  bool bitmap = HasBitmap(record);
  size_t reserved = bitmap ? 0 : 1;
  switch (record.function) {
  case RecordFunction::BitBlt:
  case RecordFunction::DibBitBlt:
    return {0, {}, 4 + reserved, 5 + reserved, 2, 3, 4 + reserved, 5 + reserved, 6 + reserved, 7 + reserved, 16,
            record.function == RecordFunction::DibBitBlt, false};
  case RecordFunction::StretchBlt:
  case RecordFunction::DibStretchBlt:
    return {0, {}, 2, 3, 4, 5, 6 + reserved, 7 + reserved, 8 + reserved, 9 + reserved, 20,
            record.function == RecordFunction::DibStretchBlt, false};
  case RecordFunction::StretchDib: return {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 22, true, true};
  default: // SETDIBTODEV: colour usage, scan count, start scan, then source and destination, copied
    return {0, 0, 5, 6, 3, 4, 5, 6, 7, 8, 18, true, true};
  }
}

} // namespace

QImage WmfPlayer::colourBitmap(const QImage &monochrome) const {
  QImage coloured = monochrome;
  coloured.setColorTable({dc_.textColour, dc_.backgroundColour});
  return coloured.convertToFormat(QImage::Format_ARGB32);
}

void WmfPlayer::drawBitmap(const WmfRecord &record) {
  if (record.function == RecordFunction::PatBlt) {
    QRectF destination(toDevice(record.s16(5), record.s16(4)),
                       toDevice(double(record.s16(5)) + record.s16(3), double(record.s16(4)) + record.s16(2)));
    blit(destination, nullptr, {}, record.u32(0));
    return;
  }
  BlitLayout layout = LayoutOf(record);
  uint32_t rop = record.function == RecordFunction::SetDibToDev ? kSrcCopy : record.u32(layout.rop);
  int16_t x = record.s16(layout.x), y = record.s16(layout.y), width = record.s16(layout.width), height = record.s16(layout.height);
  QRectF destination(toDevice(x, y), toDevice(double(x) + width, double(y) + height));
  if (!HasBitmap(record)) {
    blit(destination, nullptr, {}, rop);
    return;
  }
  DibBytes bytes{record.span(layout.bitmapAt, record.bytesFrom(layout.bitmapAt)), record.bytesFrom(layout.bitmapAt)};
  const StoredBitmap &stored = storedBitmap([&](const CodecSettings &limits) {
    StoredBitmap bitmap;
    if (layout.deviceIndependent) {
      bool paletteIndexes = layout.colourUsage && record.u16(*layout.colourUsage) == kDibPaletteColours;
      bitmap.picture = DecodeDib(bytes, limits, dc_.palette, paletteIndexes);
    } else {
      bitmap.picture.image = DecodeBitmap16(bytes, kBitmap16BitsOffset, limits, dc_.palette);
      if (IsMonochrome(bitmap.picture.image)) // text colour for 0 bits, background colour for 1 bits
        bitmap.picture.image = colourBitmap(bitmap.picture.image);
    }
    return bitmap;
  });
  const DibPicture &picture = stored.picture;
  const QImage &image = picture.image;
  if (image.isNull())
    return;
  double sourceWidth = record.s16(layout.sourceWidth), sourceHeight = record.s16(layout.sourceHeight);
  double sourceY = record.s16(layout.sourceY);
  if (layout.sourceFromBottom && picture.bottomUp)
    sourceY = image.height() - sourceY - sourceHeight;
  QRectF source(record.s16(layout.sourceX), sourceY, sourceWidth, sourceHeight);

  bool first = !measurement_.drawn;
  bool wholeImage = source == QRectF(0, 0, image.width(), image.height());
  bool coversWindow = x == dc_.windowOrg.x() && y == dc_.windowOrg.y() && width == dc_.windowExt.x &&
                      height == dc_.windowExt.y && dc_.mapMode == kMapAnisotropic && !dc_.clip;
  blit(destination, &stored.colours, source, rop);
  if (first && wholeImage && coversWindow && rop == kSrcCopy)
    measurement_.soleBitmap = image;
}

void WmfPlayer::blit(const QRectF &destination, const QImage *source, QRectF sourceRect, uint32_t rop) {
  QRectF normal = destination.normalized();
  noteDrawn(normal);
  if (!target_)
    return;
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  BlitSource from{source, sourceRect.normalized(), (destination.width() < 0) != (sourceRect.width() < 0),
                  (destination.height() < 0) != (sourceRect.height() < 0)};
  // HALFTONE shrinks a copied bitmap by averaging its pixels; the other modes keep whole pixels.
  QImage averaged;
  QSize size = normal.toRect().size();
  bool shrinks = source && (size.width() < from.rect.width() || size.height() < from.rect.height());
  if (shrinks && dc_.stretchMode == kStretchHalftone && RopIndex(rop) == RopIndex(kSrcCopy) && !size.isEmpty()) {
    averaged = source->copy(from.rect.toRect()).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    from.image = &averaged;
    from.rect = QRectF(averaged.rect());
  }
  BlitPattern pattern{brushTile(dc_.brush), QPoint(0, -bandTop_)};
  QRegion clip = dc_.clip.value_or(QRegion(target_->rect()));
  RasterBlit(*target_, normal.toRect(), from, pattern, RopIndex(rop), clip);
}

} // namespace pxcodec
