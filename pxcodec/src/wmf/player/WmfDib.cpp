#include "WmfDib.h"

#include "BitmapHeader.h"
#include "BitmapReader.h"
#include "ByteSource.h"
#include "CodecError.h"
#include "JpegToBitmap.h"
#include "Limits.h"
#include "LittleEndian.h"
#include "PixelRows.h"
#include "PngToBitmap.h"
#include "WmfFormat.h"
#include "WmfLimits.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace pxcodec {
namespace {

// Where metafile writers part from the bitmap format, the bitmaps are read as Windows draws them. The
// fourth byte of 32-bit pixels without masks is not alpha: Windows draws them opaque.
constexpr BitmapLeniency kAsWindowsDraws{.forgivingRunLengths = true};
constexpr QRgb kBlack = 0xFF000000;
constexpr size_t kVgaColours = 16;
constexpr QRgb kVga[kVgaColours] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                    0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                    0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

[[noreturn]] void FailTruncated() { Fail(PXCODEC_ERROR_TRUNCATED, "a bitmap in a metafile record is truncated"); }

void CheckDimensions(int64_t width, int64_t height, const CodecSettings &settings) {
  CheckPlayablePicture(width, height, kMaxDibSide, settings, "a bitmap in a metafile record");
}

Rgba RgbaOf(QRgb colour) { return Rgba{uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour)), 255}; }

// Entries from the logical palette, or black where it has none, until there are count.
void CompleteFromPalette(std::vector<Rgba> &colours, size_t count, const QList<QRgb> &logicalPalette) {
  for (size_t i = colours.size(); i < count; ++i)
    colours.push_back(RgbaOf(logicalPalette.value(qsizetype(i), kBlack)));
}

// The colours of a DIB of up to 8 bits: those of its colour table, or of the logical palette entries
// its table names; a table left out or cut short is completed from the logical palette.
std::vector<Rgba> DrawnColours(const BitmapHeader &header, const QList<QRgb> &logicalPalette) {
  std::vector<Rgba> colours = header.palette;
  for (uint16_t index : header.paletteIndexes)
    colours.push_back(RgbaOf(logicalPalette.value(index, kBlack)));
  CompleteFromPalette(colours, size_t{1} << header.bitsPerPixel, logicalPalette);
  return colours;
}

// The colours of a device bitmap are the recording device's: black and white, the VGA colours, or for
// 8 bits the logical palette.
std::vector<Rgba> DeviceColours(uint8_t bitsPerPixel, const QList<QRgb> &logicalPalette) {
  std::vector<Rgba> colours;
  if (bitsPerPixel == 1)
    return {RgbaOf(kBlack), RgbaOf(0xFFFFFFFF)};
  if (bitsPerPixel == 4)
    std::transform(kVga, kVga + kVgaColours, std::back_inserter(colours), RgbaOf);
  else
    CompleteFromPalette(colours, size_t{1} << bitsPerPixel, logicalPalette);
  return colours;
}

QImage NewImage(uint32_t width, uint32_t height, QImage::Format format, const CodecSettings &settings) {
  // An indexed bitmap is drawn from a copy in colours of four bytes a pixel, kept beside it.
  uint64_t pixelBytes = format == QImage::Format_Indexed8 ? 1 + 4 : 4;
  CheckMemory(uint64_t{width} * height * pixelBytes, settings, "a bitmap in a metafile record");
  QImage image(int(width), int(height), format);
  if (image.isNull())
    Fail(PXCODEC_ERROR_MEMORY, "not enough memory for a bitmap in a metafile record");
  return image;
}

// The picture a header describes, or its top-left part of the size given: rows are read from the top
// and only as many as needed, which a run-length coded bitmap decodes without the others.
QImage ImageOf(ByteSource &bytes, BitmapHeader header, const BitmapLeniency &leniency, const CodecSettings &settings,
               std::optional<QSize> most) {
  BitmapReader reader(bytes, std::move(header), leniency);
  const PictureFormat &format = reader.format();
  uint32_t width = format.width, height = format.height;
  if (most) {
    width = std::min<uint32_t>(width, uint32_t(std::max(1, most->width())));
    height = std::min<uint32_t>(height, uint32_t(std::max(1, most->height())));
  }
  bool indexed = format.layout == PixelLayout::Indexed8;
  QImage image = NewImage(width, height, indexed ? QImage::Format_Indexed8 : QImage::Format_ARGB32, settings);
  if (indexed) {
    QList<QRgb> table;
    for (const Rgba &colour : format.palette)
      table.append(qRgb(colour.r, colour.g, colour.b));
    image.setColorTable(table);
  }
  std::vector<uint8_t> row(format.rowBytes());
  for (int y = 0; y < image.height(); ++y) {
    reader.readRow(row.data());
    if (indexed)
      std::memcpy(image.scanLine(y), row.data(), width);
    else if (format.layout == PixelLayout::Rgba32)
      ConvertPixels<kRgbaBytes, kQRgbBytes>(row.data(), image.scanLine(y), width);
    else
      ConvertPixels<kRgbBytes, kQRgbBytes>(row.data(), image.scanLine(y), width);
  }
  return image;
}

// The Windows graphics interface draws these only on printers; where the JPEG or PNG can be decoded
// the picture shows it, and where not, nothing, as on a screen. The library's own decoders turn it
// into a bitmap in memory, held to the player's limits, which is then read as any other.
QImage DecodeEmbedded(DibBytes dib, const BitmapHeader &header, const CodecSettings &settings) {
  size_t size = dib.size - header.pixelOffset;
  if (header.imageBytes != 0 && header.imageBytes < size)
    size = header.imageBytes;
  MemoryBytes embedded(dib.data + header.pixelOffset, size);
  CodecSettings limited = settings;
  limited.pixelLimit = settings.pixelsAllowed(kMaxPlayedPixels);
  std::vector<uint8_t> bitmap;
  try {
    if (header.encoding == BitmapEncoding::Png)
      DecodePngToBitmap(embedded, bitmap, limited);
    else
      DecodeJpegToBitmap(embedded, bitmap, limited);
  } catch (const CodecError &error) {
    if (error.status() == PXCODEC_ERROR_LIMIT)
      throw;
    return {};
  }
  MemoryBytes bytes(bitmap.data(), bitmap.size());
  BitmapHeader decoded = ReadBitmapHeader(bytes, settings);
  CheckDimensions(decoded.width, decoded.height, settings);
  return ImageOf(bytes, std::move(decoded), BitmapLeniency{}, settings, std::nullopt).convertToFormat(QImage::Format_ARGB32);
}

// The bytes of a device bitmap's rows: as many as it declares, or where those rows would not fit in the
// bytes after its header, as many as words of its pixels take; some writers declare wider rows than
// they store.
size_t Bitmap16Stride(size_t declared, const BitmapHeader &header, size_t available) {
  if (declared * 8 < uint64_t{header.width} * header.bitsPerPixel)
    Fail(PXCODEC_ERROR_MALFORMED, "a device bitmap's rows are shorter than its width");
  size_t stride = declared;
  if (stride * uint64_t{header.height} > available)
    stride = (size_t{header.width} * header.bitsPerPixel + 15) / 16 * 2;
  if (stride * uint64_t{header.height} > available)
    FailTruncated();
  return stride;
}

// A device bitmap described as the bitmap reader's header: rows top to bottom, stored from bitsOffset on.
BitmapHeader Bitmap16Header(DibBytes bitmap, size_t bitsOffset, const CodecSettings &settings) {
  if (bitmap.size < std::max(bitsOffset, kBitmap16BitsOffset))
    FailTruncated();
  int64_t width = ReadS16(bitmap.data + 2);
  int64_t height = ReadS16(bitmap.data + 4);
  size_t declaredStride = ReadU16(bitmap.data + 6);
  uint8_t planes = bitmap.data[8];
  uint8_t bitsPerPixel = bitmap.data[9];
  CheckDimensions(width, height, settings);
  bool known = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
               bitsPerPixel == 24 || bitsPerPixel == 32;
  if (planes != 1 || !known)
    Fail(PXCODEC_ERROR_UNSUPPORTED, "a device bitmap of " + std::to_string(planes) + " planes and " +
                                        std::to_string(bitsPerPixel) + " bits per pixel is not supported");
  BitmapHeader header;
  header.name = "device bitmap";
  header.width = uint32_t(width);
  header.height = uint32_t(height);
  header.topDown = true;
  header.bitsPerPixel = bitsPerPixel;
  header.encoding = bitsPerPixel <= 8    ? BitmapEncoding::Indexed
                    : bitsPerPixel == 24 ? BitmapEncoding::Bgr24
                                         : BitmapEncoding::BitFields;
  header.masks = DefaultMasks(bitsPerPixel); // device pixels carry no alpha
  header.pixelOffset = bitsOffset;
  header.stride = Bitmap16Stride(declaredStride, header, bitmap.size - bitsOffset);
  return header;
}

} // namespace

DibPicture DecodeDib(DibBytes dib, const CodecSettings &settings, const QList<QRgb> &logicalPalette,
                     bool paletteIndexes, std::optional<QSize> most) {
  MemoryBytes bytes(dib.data, dib.size);
  BitmapHeader header = ReadDibHeader(bytes, paletteIndexes ? DibColours::PaletteIndexes : DibColours::Rgb, settings);
  CheckDimensions(header.width, header.height, settings);
  DibPicture picture{{}, !header.topDown};
  if (header.embedded()) {
    picture.image = DecodeEmbedded(dib, header, settings);
    return picture;
  }
  if (header.bitsPerPixel <= 8)
    header.palette = DrawnColours(header, logicalPalette);
  picture.image = ImageOf(bytes, std::move(header), kAsWindowsDraws, settings, most);
  return picture;
}

bool IsMonochrome(const QImage &image) { return image.format() == QImage::Format_Indexed8 && image.colorCount() == 2; }

bool LooksLikeDib(DibBytes bytes) { return bytes.size >= 4 && IsDibHeaderSize(ReadU32(bytes.data)); }

QImage DecodeBitmap16(DibBytes bitmap, size_t bitsOffset, const CodecSettings &settings,
                      const QList<QRgb> &logicalPalette, std::optional<QSize> most) {
  BitmapHeader header = Bitmap16Header(bitmap, bitsOffset, settings);
  if (header.bitsPerPixel <= 8)
    header.palette = DeviceColours(uint8_t(header.bitsPerPixel), logicalPalette);
  MemoryBytes bytes(bitmap.data, bitmap.size);
  return ImageOf(bytes, std::move(header), BitmapLeniency{}, settings, most);
}

} // namespace pxcodec
