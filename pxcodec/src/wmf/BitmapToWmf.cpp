// Writes a bitmap as a placeable metafile: one STRETCHDIB record copies the picture, held as a
// device-independent bitmap, onto a window of the picture's size at 96 units per inch, so that one
// metafile unit is one pixel. Palette pictures stay 8-bit, opaque ones 24-bit; pictures with alpha
// are 32-bit with a BITMAPV4HEADER whose bit-field masks declare the alpha in each pixel's fourth
// byte, the form alpha-aware readers take. Readers that ignore alpha (the Windows graphics interface,
// LibreOffice) show the colours as stored, so fully transparent pixels are stored white, as the page
// they are placed on; their alpha stays 0.
#include "BitmapReader.h"
#include "CodecError.h"
#include "BitmapToWmf.h"
#include "LittleEndian.h"
#include "OutputFile.h"
#include "WmfFormat.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace pxcodec {
namespace {

constexpr uint32_t kSetWindowWords = 5;
constexpr uint32_t kStretchDibFixedWords = 14;
constexpr uint32_t kEofWords = 3;
constexpr uint16_t kMemoryMetafile = 1;
constexpr uint16_t kDibRgbColours = 0;
constexpr size_t kRowBlockBytes = 1 << 20;
constexpr uint32_t kV4HeaderBytes = 108;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kSrgbColourSpace = 0x73524742; // 'sRGB'
constexpr uint32_t kAlphaMasks[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}; // red, green, blue, alpha

struct DibLayout {
  uint32_t headerBytes = 0;
  uint16_t bitsPerPixel = 0;
  uint32_t paletteEntries = 0;
  size_t stride = 0;
  uint64_t pixelBytes = 0;
  uint64_t dibBytes = 0;
  uint64_t recordWords = 0;
  uint64_t fileWords = 0;
};

DibLayout LayoutFor(const PictureFormat &format) {
  if (format.width > kMaxMetafileCoordinate || format.height > kMaxMetafileCoordinate)
    Fail(PXCODEC_ERROR_LIMIT, "a picture of " + std::to_string(format.width) + "x" + std::to_string(format.height) +
                                  " pixels is larger than a metafile's coordinates can hold");
  DibLayout layout;
  layout.bitsPerPixel = static_cast<uint16_t>(8 * format.bytesPerPixel());
  layout.headerBytes = layout.bitsPerPixel == 32 ? kV4HeaderBytes : kBitmapInfoHeaderBytes;
  layout.paletteEntries = format.layout == PixelLayout::Indexed8 ? static_cast<uint32_t>(format.palette.size()) : 0;
  layout.stride = (format.rowBytes() + 3) & ~size_t{3};
  layout.pixelBytes = uint64_t{layout.stride} * format.height;
  layout.dibBytes = layout.headerBytes + 4 * uint64_t{layout.paletteEntries} + layout.pixelBytes;
  layout.recordWords = kStretchDibFixedWords + layout.dibBytes / 2;
  layout.fileWords = kMetafileHeaderWords + 2 * kSetWindowWords + layout.recordWords + kEofWords;
  if (layout.pixelBytes > UINT32_MAX || layout.fileWords > UINT32_MAX)
    Fail(PXCODEC_ERROR_LIMIT, "the picture is too large for a metafile record");
  return layout;
}

uint8_t *PutRecordHeader(uint8_t *at, uint32_t words, RecordFunction function) {
  WriteU32(at, words);
  WriteU16(at + 4, static_cast<uint16_t>(function));
  return at + kRecordHeaderBytes;
}

uint8_t *PutPlaceableHeader(uint8_t *at, const PictureFormat &format) {
  WriteU32(at, kPlaceableKey);
  WriteU16(at + 10, format.width); // bounding box left, top = 0, right, bottom
  WriteU16(at + 12, format.height);
  WriteU16(at + 14, kPixelsPerInch);
  uint16_t checksum = 0;
  for (size_t word = 0; word < 10; ++word)
    checksum ^= ReadU16(at + 2 * word);
  WriteU16(at + 20, checksum);
  return at + kPlaceableHeaderBytes;
}

uint8_t *PutMetafileHeader(uint8_t *at, const DibLayout &layout) {
  WriteU16(at, kMemoryMetafile);
  WriteU16(at + 2, kMetafileHeaderWords);
  WriteU16(at + 4, kMetafileVersion);
  WriteU32(at + 6, static_cast<uint32_t>(layout.fileWords));
  WriteU16(at + 10, 0); // no objects
  WriteU32(at + 12, static_cast<uint32_t>(layout.recordWords));
  return at + kMetafileHeaderBytes;
}

uint8_t *PutWindow(uint8_t *at, RecordFunction function, uint32_t x, uint32_t y) {
  at = PutRecordHeader(at, kSetWindowWords, function);
  WriteU16(at, y);
  WriteU16(at + 2, x);
  return at + 4;
}

uint8_t *PutStretchDib(uint8_t *at, const PictureFormat &format, const DibLayout &layout) {
  at = PutRecordHeader(at, static_cast<uint32_t>(layout.recordWords), RecordFunction::StretchDib);
  WriteU32(at, kSrcCopy);
  WriteU16(at + 4, kDibRgbColours);
  const uint32_t source[] = {format.height, format.width, 0, 0};
  for (int i = 0; i < 2; ++i) { // source height, width, y, x, then the destination's in the same order
    for (int j = 0; j < 4; ++j)
      WriteU16(at + 6 + 8 * i + 2 * j, source[j]);
  }
  at += 22;
  WriteU32(at, layout.headerBytes);
  WriteU32(at + 4, format.width);
  WriteU32(at + 8, format.height); // positive: rows bottom-up
  WriteU16(at + 12, 1);
  WriteU16(at + 14, layout.bitsPerPixel);
  WriteU32(at + 20, static_cast<uint32_t>(layout.pixelBytes));
  WriteU32(at + 24, format.pixelsPerMetreX);
  WriteU32(at + 28, format.pixelsPerMetreY);
  WriteU32(at + 32, layout.paletteEntries);
  if (layout.headerBytes == kV4HeaderBytes) {
    WriteU32(at + 16, kBitFields);
    for (size_t i = 0; i < std::size(kAlphaMasks); ++i)
      WriteU32(at + 40 + 4 * i, kAlphaMasks[i]);
    WriteU32(at + 56, kSrgbColourSpace);
  }
  at += layout.headerBytes;
  for (uint32_t i = 0; i < layout.paletteEntries; ++i, at += 4) {
    at[0] = format.palette[i].b;
    at[1] = format.palette[i].g;
    at[2] = format.palette[i].r;
  }
  return at;
}

// DIB pixels are blue, green, red (, alpha); the picture's start with red.
void ToDibOrder(const PictureFormat &format, const uint8_t *from, uint8_t *to) {
  constexpr uint8_t kPage = 255;
  size_t step = format.bytesPerPixel();
  if (step == 1) {
    std::copy_n(from, format.width, to);
    return;
  }
  for (uint32_t x = 0; x < format.width; ++x, from += step, to += step) {
    bool invisible = step == 4 && from[3] == 0;
    to[0] = invisible ? kPage : from[2];
    to[1] = invisible ? kPage : from[1];
    to[2] = invisible ? kPage : from[0];
    if (step == 4)
      to[3] = from[3];
  }
}

// The DIB stores rows bottom-up: rows read top-down in blocks land, reversed, in one stretch of the file.
void WritePixels(BitmapReader &reader, OutputFile &file, uint64_t pixelOffset, const DibLayout &layout) {
  const PictureFormat &format = reader.format();
  uint32_t blockRows = static_cast<uint32_t>(std::clamp<size_t>(kRowBlockBytes / layout.stride, 1, format.height));
  std::vector<uint8_t> block(size_t{blockRows} * layout.stride, 0);
  std::vector<uint8_t> row(format.rowBytes());
  for (uint32_t top = 0; top < format.height; top += blockRows) {
    uint32_t rows = std::min(blockRows, format.height - top);
    for (uint32_t i = 0; i < rows; ++i) {
      reader.readRow(row.data());
      ToDibOrder(format, row.data(), block.data() + size_t{rows - 1 - i} * layout.stride);
    }
    uint64_t firstFileRow = format.height - top - rows;
    file.writeAt(pixelOffset + firstFileRow * layout.stride, block.data(), size_t{rows} * layout.stride);
  }
}

} // namespace

void ConvertBitmapToWmf(const char *input, const char *output, const CodecSettings &settings) {
  BitmapReader reader(input, settings);
  // A metafile's bitmap has no colour profile.
  reader.convertToSrgb();
  const PictureFormat &format = reader.format();
  DibLayout layout = LayoutFor(format);

  std::vector<uint8_t> headers(kPlaceableHeaderBytes + kMetafileHeaderBytes + 4 * kSetWindowWords +
                               2 * kStretchDibFixedWords + layout.headerBytes + 4 * layout.paletteEntries);
  uint8_t *at = PutPlaceableHeader(headers.data(), format);
  at = PutMetafileHeader(at, layout);
  at = PutWindow(at, RecordFunction::SetWindowOrg, 0, 0);
  at = PutWindow(at, RecordFunction::SetWindowExt, format.width, format.height);
  PutStretchDib(at, format, layout);

  OutputFile file(output);
  file.write(headers.data(), headers.size());
  WritePixels(reader, file, headers.size(), layout);
  uint8_t eof[kRecordHeaderBytes];
  PutRecordHeader(eof, kEofWords, RecordFunction::Eof);
  file.writeAt(headers.size() + layout.pixelBytes, eof, sizeof eof);
  file.commit();
}

} // namespace pxcodec
