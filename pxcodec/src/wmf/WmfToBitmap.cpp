// Plays a metafile into a bitmap. A placeable metafile is drawn at its bounding box at 96 pixels per
// inch; one without that header at the size a screen program would show it (see PlainFrame). The
// picture is played twice, over white and over black: a pixel that comes out the same on both is
// opaque, one that follows the background is transparent, and the difference between the two gives
// partial coverage. A picture with no transparency is written as 24-bit, one with some as 32-bit with
// alpha; a metafile that only copies one bitmap onto its whole window gives that bitmap as it is. A
// file cut short inside a record draws what comes before the cut, unless that is nothing.
#include "BitmapWriter.h"
#include "CodecError.h"
#include "Limits.h"
#include "PixelRows.h"
#include "WmfToBitmap.h"
#include "WmfGuiApplication.h"
#include "WmfLimits.h"
#include "WmfMapping.h"
#include "WmfPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pxcodec {
namespace {

constexpr uint32_t kPixelsPerMetreAt96Dpi = 3780;
constexpr double kMaxScreenSide = 1024; // the longer side of a shown picture whose size is free
constexpr size_t kBandBytes = 64 << 20; // each of the two renderings is played in bands of this size
// A metafile may draw a large picture with a few records, but not a huge one with next to nothing:
// beyond the unchecked size, each pixel needs a share of the file's bytes.
constexpr PlausibleDensity kPlayedDensity{1 << 11, 16 << 20, PXCODEC_ERROR_LIMIT};

void CheckPlayedSize(int64_t width, int64_t height, const CodecSettings &settings) {
  CheckPlayablePicture(width, height, kMaxPlayedSide, settings, "the metafile's picture");
}

void CheckPlausibleSize(int64_t width, int64_t height, uint64_t fileBytes, const CodecSettings &settings) {
  CheckPlayedSize(width, height, settings);
  uint64_t pixels = uint64_t(width) * uint64_t(height);
  if (!IsPlausibleSize(pixels, fileBytes, kPlayedDensity))
    Fail(kPlayedDensity.failure, "a metafile of " + std::to_string(fileBytes) + " bytes cannot draw a picture of " +
                                  std::to_string(width) + "x" + std::to_string(height) + " pixels");
}

PlayFrame PlaceableFrame(const MetafileHeader &header) {
  int32_t left = std::min(header.left, header.right), right = std::max(header.left, header.right);
  int32_t top = std::min(header.top, header.bottom), bottom = std::max(header.top, header.bottom);
  if (right == left || bottom == top)
    Fail(PXCODEC_ERROR_MALFORMED, "the metafile's bounding box is empty");
  double unitsPerInch = header.unitsPerInch == 0 ? kDefaultUnitsPerInch : header.unitsPerInch;
  int64_t width = std::max<int64_t>(1, std::llround((right - left) * kPixelsPerInch / unitsPerInch));
  int64_t height = std::max<int64_t>(1, std::llround((bottom - top) * kPixelsPerInch / unitsPerInch));
  return {QPoint(left, top), Extent{right - left, bottom - top}, int(width), int(height)};
}

// A picture without a placeable header takes the size a program showing it on screen would give it:
// its window extent at 96 pixels per inch when the map mode has a physical unit; otherwise the
// extent, shrunk to kMaxScreenSide on its longer side when it is larger; or, when the file sets no
// extent, the bounds of what it draws.
PlayFrame PlainFrame(const Measurement &measurement, const CodecSettings &settings) {
  if (measurement.windowExt) {
    double width = std::abs(double(measurement.windowExt->x)), height = std::abs(double(measurement.windowExt->y));
    double scale = PhysicalUnitPixels(measurement.mapMode);
    if (scale == 0)
      scale = std::min(1.0, kMaxScreenSide / std::max(width, height));
    int64_t pixelsWide = std::max<int64_t>(1, std::llround(width * scale));
    int64_t pixelsHigh = std::max<int64_t>(1, std::llround(height * scale));
    CheckPlayedSize(pixelsWide, pixelsHigh, settings);
    return {measurement.windowOrg.value_or(QPoint()), *measurement.windowExt, int(pixelsWide), int(pixelsHigh)};
  }
  QRect bounds = measurement.drawnBounds.toAlignedRect();
  if (bounds.isEmpty())
    Fail(PXCODEC_ERROR_MALFORMED, "the metafile draws nothing and sets no window extent");
  CheckPlayedSize(bounds.width(), bounds.height(), settings);
  return {bounds.topLeft(), Extent{bounds.width(), bounds.height()}, bounds.width(), bounds.height()};
}

PictureFormat FormatOf(int width, int height, PixelLayout layout) {
  PictureFormat format;
  format.width = uint32_t(width);
  format.height = uint32_t(height);
  format.layout = layout;
  format.pixelsPerMetreX = format.pixelsPerMetreY = kPixelsPerMetreAt96Dpi;
  return format;
}

bool HasTransparency(const QImage &image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    if (std::any_of(pixels, pixels + image.width(), [](QRgb pixel) { return qAlpha(pixel) != 255; }))
      return true;
  }
  return false;
}

void WriteSoleBitmap(const QImage &image, const char *output) {
  if (image.format() == QImage::Format_Indexed8) {
    PictureFormat format = FormatOf(image.width(), image.height(), PixelLayout::Indexed8);
    for (QRgb colour : image.colorTable())
      format.palette.push_back(Rgba{uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour)), 255});
    BitmapWriter writer(output, format);
    for (int y = 0; y < image.height(); ++y)
      writer.writeRow(uint32_t(y), image.constScanLine(y));
    writer.commit();
    return;
  }
  bool alpha = HasTransparency(image);
  PictureFormat format = FormatOf(image.width(), image.height(), alpha ? PixelLayout::Rgba32 : PixelLayout::Rgb24);
  BitmapWriter writer(output, format);
  std::vector<uint8_t> row(format.rowBytes());
  for (int y = 0; y < image.height(); ++y) {
    if (alpha)
      ConvertPixels<kQRgbBytes, kRgbaBytes>(image.constScanLine(y), row.data(), format.width);
    else
      ConvertPixels<kQRgbBytes, kRgbBytes>(image.constScanLine(y), row.data(), format.width);
    writer.writeRow(uint32_t(y), row.data());
  }
  writer.commit();
}

// A pixel over white and over black: its coverage is what the two renderings share, its colour
// what it adds over black, undone of the coverage. An opaque pixel keeps its colour over white,
// the page raster operations were meant for.
Rgba Compose(QRgb overWhite, QRgb overBlack) {
  int difference = std::max({qRed(overWhite) - qRed(overBlack), qGreen(overWhite) - qGreen(overBlack),
                             qBlue(overWhite) - qBlue(overBlack)});
  int alpha = 255 - std::clamp(difference, 0, 255);
  if (alpha == 255)
    return {uint8_t(qRed(overWhite)), uint8_t(qGreen(overWhite)), uint8_t(qBlue(overWhite)), 255};
  if (alpha == 0)
    return {0, 0, 0, 0};
  auto undo = [alpha](int value) { return uint8_t(std::min(255, (value * 255 + alpha / 2) / alpha)); };
  return {undo(qRed(overBlack)), undo(qGreen(overBlack)), undo(qBlue(overBlack)), uint8_t(alpha)};
}

struct Band {
  QImage overWhite, overBlack;
};

Band PlayBand(WmfPlayer &player, int width, int top, int rows) {
  Band band{QImage(width, rows, QImage::Format_RGB32), QImage(width, rows, QImage::Format_RGB32)};
  if (band.overWhite.isNull() || band.overBlack.isNull())
    Fail(PXCODEC_ERROR_MEMORY, "not enough memory to play the metafile");
  band.overWhite.fill(Qt::white);
  band.overBlack.fill(Qt::black);
  player.play(band.overWhite, top);
  player.play(band.overBlack, top);
  return band;
}

bool BandIsOpaque(const Band &band) {
  for (int y = 0; y < band.overWhite.height(); ++y) {
    const auto *white = reinterpret_cast<const QRgb *>(band.overWhite.constScanLine(y));
    const auto *black = reinterpret_cast<const QRgb *>(band.overBlack.constScanLine(y));
    for (int x = 0; x < band.overWhite.width(); ++x)
      if (Compose(white[x], black[x]).a != 255)
        return false;
  }
  return true;
}

void WriteBand(const Band &band, int top, BitmapWriter &writer, bool alpha) {
  std::vector<uint8_t> row(size_t(band.overWhite.width()) * (alpha ? 4 : 3));
  for (int y = 0; y < band.overWhite.height(); ++y) {
    const auto *white = reinterpret_cast<const QRgb *>(band.overWhite.constScanLine(y));
    const auto *black = reinterpret_cast<const QRgb *>(band.overBlack.constScanLine(y));
    uint8_t *to = row.data();
    for (int x = 0; x < band.overWhite.width(); ++x) {
      Rgba pixel = Compose(white[x], black[x]);
      *to++ = pixel.r;
      *to++ = pixel.g;
      *to++ = pixel.b;
      if (alpha)
        *to++ = pixel.a;
    }
    writer.writeRow(uint32_t(top + y), row.data());
  }
}

// Whole-picture buffers are what playback needs: a record may draw anywhere at any time. Pictures
// taller than one band are played once to learn whether they are opaque, then again to be written.
void PlayIntoBitmap(WmfPlayer &player, const PlayFrame &frame, const char *output, const CodecSettings &settings) {
  int bandRows = int(std::clamp<size_t>(kBandBytes / (size_t(frame.width) * 4), 1, size_t(frame.height)));
  // The two renderings of a band are held at once, beside the bitmaps the records carry.
  CheckMemory(2 * uint64_t(frame.width) * uint64_t(bandRows) * 4 + player.bitmapBytes(), settings,
              "the metafile's picture with its bitmaps");
  std::optional<Band> only;
  bool opaque = true;
  if (bandRows == frame.height) {
    only = PlayBand(player, frame.width, 0, frame.height);
    opaque = BandIsOpaque(*only);
  } else {
    for (int top = 0; top < frame.height && opaque; top += bandRows)
      opaque = BandIsOpaque(PlayBand(player, frame.width, top, std::min(bandRows, frame.height - top)));
  }
  BitmapWriter writer(output, FormatOf(frame.width, frame.height, opaque ? PixelLayout::Rgb24 : PixelLayout::Rgba32));
  if (only) {
    WriteBand(*only, 0, writer, !opaque);
  } else {
    for (int top = 0; top < frame.height; top += bandRows)
      WriteBand(PlayBand(player, frame.width, top, std::min(bandRows, frame.height - top)), top, writer, !opaque);
  }
  writer.commit();
}

} // namespace

void ConvertWmfToBitmap(const char *input, const char *output, const CodecSettings &settings) {
  WmfRecordReader reader(input);
  EnsureGuiApplication();
  const MetafileHeader &header = reader.header();
  PlayFrame frame = header.placeable ? PlaceableFrame(header) : PlayFrame{};
  WmfPlayer measuring(reader, frame, settings);
  Measurement measurement = measuring.measure();
  if (reader.cutShort() && !measurement.drawn)
    Fail(PXCODEC_ERROR_TRUNCATED, "a metafile record is truncated");
  if (!header.placeable)
    frame = PlainFrame(measurement, settings);
  // A bitmap copied onto the whole window is the picture; at its own size even where a window
  // without a placeable header was shrunk for the screen.
  QSize whole = header.placeable ? QSize(frame.width, frame.height)
                                 : QSize(std::abs(frame.windowExt.x), std::abs(frame.windowExt.y));
  if (measurement.soleBitmap && measurement.soleBitmap->size() == whole) {
    WriteSoleBitmap(*measurement.soleBitmap, output);
    return;
  }
  CheckPlausibleSize(frame.width, frame.height, reader.fileBytes(), settings);
  WmfPlayer player(reader, frame, settings);
  player.takeBitmaps(measuring);
  PlayIntoBitmap(player, frame, output, settings);
}

} // namespace pxcodec
