// Plays a metafile's records in order into a QImage, keeping a device context as the Windows graphics
// interface does. Without a target image the player only measures: it walks and checks every record,
// notes the window the file sets and the bounds of what it draws, and whether the whole picture is one
// bitmap copied onto the whole window (which the caller can then take as it is).
#pragma once

#include "CodecSettings.h"
#include "WmfDeviceContext.h"
#include "WmfDib.h"
#include "WmfFloodFill.h"
#include "WmfObjectTable.h"
#include "WmfRecordReader.h"
#include "WmfTextDecoder.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

namespace pxcodec {

// A string laid out in its font: x runs along the escapement from the reference point, y down.
struct TextRun {
  QFont font;
  std::vector<DecodedCharacter> characters;
  std::vector<double> widths;
  double width = 0, startX = 0, baseline = 0;
  QRectF cell; // the character cells, which an opaque background fills
};

// Where the metafile's window lands: the initial window and the device picture it maps onto.
struct PlayFrame {
  QPoint windowOrg;
  Extent windowExt;
  int width = 1, height = 1;
};

// A bitmap decoded from a record, and its colours as the raster operations take them.
struct StoredBitmap {
  DibPicture picture;
  QImage colours; // Format_ARGB32; null when the record's bitmap cannot be shown
};

struct Measurement {
  std::optional<QPoint> windowOrg; // as the file last set them before it first drew
  std::optional<Extent> windowExt; // in a mode with a physical unit, the one the file states
  uint16_t mapMode = kMapAnisotropic;
  QRectF drawnBounds; // device pixels of the frame measured with
  // The file's only drawing: a bitmap copied unscaled onto exactly the window in effect.
  std::optional<QImage> soleBitmap;
  bool drawn = false;
  std::vector<std::string> warnings; // faults passed over, as the Windows graphics interface does
};

class WmfPlayer {
public:
  WmfPlayer(WmfRecordReader &reader, const PlayFrame &frame, const CodecSettings &settings);

  Measurement measure();
  // Draws the rows [bandTop, bandTop + target.height()) of the picture into target.
  void play(QImage &target, int bandTop);
  // Keeps the bitmaps the other player decoded for the same records, with their memory.
  void takeBitmaps(WmfPlayer &other);
  // The memory the bitmaps kept take.
  uint64_t bitmapBytes() const { return bitmapBytes_; }

private:
  void run();
  void reset();
  void dispatch(const WmfRecord &record);

  // Device context, objects, mapping and clipping (WmfPlayer.cpp).
  void createObject(const WmfRecord &record);
  WmfBrush patternBrush(const WmfRecord &record);
  void selectObject(uint16_t index);
  void restoreState(int16_t which);
  void setWindow(const WmfRecord &record);
  void setViewport(const WmfRecord &record);
  QPoint viewportPixels(QPoint units) const;
  void clipRect(const WmfRecord &record);
  void selectClipRegion(uint16_t index);
  void offsetClip(const WmfRecord &record);
  void setClip(QRegion region);
  void noteStateBeforeDrawing(const WmfRecord &record);
  QRgb colourOf(uint32_t colourRef) const;
  QPointF toDevice(double x, double y) const;
  QRectF rectOf(const WmfRecord &record, size_t firstWord) const;
  QRectF shapeRect(const WmfRecord &record, size_t firstWord) const;

  // Shapes and regions (WmfPlayerShapes.cpp).
  void drawShape(const WmfRecord &record);
  void drawPolygons(const WmfRecord &record);
  void drawPolyline(const WmfRecord &record);
  void drawArc(const WmfRecord &record);
  void lineTo(const WmfRecord &record);
  void paintRegion(const WmfRecord &record);
  void setPixel(const WmfRecord &record);
  void floodFill(const WmfRecord &record);
  void fillAndStroke(const QPainterPath &fill, const QPainterPath &outline);
  void fillPath(const QPainterPath &path, const WmfBrush &brush);
  void strokePath(const QPainterPath &path);
  QBrush qtBrush(const WmfBrush &brush) const;
  QRegion deviceRegion(const QRegion &logical) const;
  void applyClip();
  void noteDrawn(const QRectF &deviceBounds);
  void chargeDrawn(uint64_t pixels);
  void chargeFloodFill(uint64_t pixels);

  // Text (WmfPlayerText.cpp).
  void drawText(const WmfRecord &record);
  TextRun layOutText(const QByteArray &bytes, const std::vector<double> &advances);
  std::vector<double> characterWidths(const std::vector<DecodedCharacter> &characters,
                                      const std::vector<double> &advances, const QFontMetricsF &metrics) const;
  void drawPiece(QPointF at, const QString &text, double width, const QFontMetricsF &metrics);
  void drawTextRun(QPointF reference, const QByteArray &bytes, const std::vector<double> &advances, uint16_t options,
                   const std::optional<QRectF> &box);

  // Bitmaps (WmfPlayerBitmaps.cpp).
  void drawBitmap(const WmfRecord &record);
  void blit(const QRectF &destination, const QImage *source, QRectF sourceRect, uint32_t rop);
  QImage brushTile(const WmfBrush &brush) const;
  QImage colourBitmap(const QImage &monochrome) const;
  const StoredBitmap &storedBitmap(const std::function<StoredBitmap(const CodecSettings &limits)> &decode);

  WmfRecordReader &reader_;
  PlayFrame frame_;
  CodecSettings settings_;
  QImage *target_ = nullptr;
  std::optional<QPainter> painter_;
  int bandTop_ = 0;

  DeviceContext dc_;
  std::vector<DeviceContext> saved_;
  WmfObjectTable objects_;
  WmfTextDecoder textDecoder_;
  Measurement measurement_;
  uint64_t drawnPixels_ = 0;
  uint64_t floodFilledPixels_ = 0;
  FloodFiller flood_;
  // The bitmaps of the records played so far, by record number: every pass plays the same records,
  // so each is decoded once a conversion and its memory charged to the conversion's limit.
  std::unordered_map<uint32_t, StoredBitmap> bitmaps_;
  uint64_t bitmapBytes_ = 0;
  uint32_t recordNumber_ = 0;
};

} // namespace pxcodec
