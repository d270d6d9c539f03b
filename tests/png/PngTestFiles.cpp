#include "PngTestFiles.h"

#include "BitmapReader.h"
#include "BitmapWriter.h"
#include "PngRgbaRow.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

std::string BigEndian32(uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

uint32_t ReadBigEndian32(const std::string &bytes, size_t at) {
  auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes.at(at + i))); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

const std::string kSignature = "\x89PNG\r\n\x1A\n";

int Predict(uint8_t filter, int left, int above, int upperLeft) {
  switch (filter) {
  case 1: return left;
  case 2: return above;
  case 3: return (left + above) / 2;
  case 4: {
    int estimate = left + above - upperLeft;
    int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above),
        toUpperLeft = std::abs(estimate - upperLeft);
    return toLeft <= toAbove && toLeft <= toUpperLeft ? left : toAbove <= toUpperLeft ? above : upperLeft;
  }
  default: return 0;
  }
}

} // namespace

std::string PngChunk(const std::string &type, const std::string &data) {
  std::string body = type + data;
  uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()));
  return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(static_cast<uint32_t>(crc));
}

std::string PngFile(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                    const std::string &scanlines, const std::string &chunksBeforeImage, bool interlaced) {
  std::string header =
      BigEndian32(width) + BigEndian32(height) + char(bitDepth) + char(colourType) + '\0' + '\0' + char(interlaced);
  return kSignature + PngChunk("IHDR", header) + chunksBeforeImage + PngChunk("IDAT", ZlibStream(scanlines)) +
         PngChunk("IEND", "");
}

std::string ZlibStream(const std::string &bytes) {
  std::string compressed(compressBound(bytes.size()), '\0');
  uLongf size = compressed.size();
  compress(reinterpret_cast<Bytef *>(compressed.data()), &size, reinterpret_cast<const Bytef *>(bytes.data()),
           bytes.size());
  compressed.resize(size);
  return compressed;
}

std::string FilterRows(const std::string &rows, size_t rowBytes, unsigned bytesPerPixel,
                       const std::vector<uint8_t> &filters) {
  std::string scanlines;
  const std::string zeros(rowBytes, '\0');
  for (size_t y = 0; y * rowBytes < rows.size(); ++y) {
    uint8_t filter = filters[y % filters.size()];
    const char *row = rows.data() + y * rowBytes, *above = y > 0 ? row - rowBytes : zeros.data();
    scanlines += char(filter);
    for (size_t i = 0; i < rowBytes; ++i) {
      auto at = [&](const char *line, size_t back) { return i >= back ? int(uint8_t(line[i - back])) : 0; };
      scanlines += char(at(row, 0) - Predict(filter, at(row, bytesPerPixel), at(above, 0), at(above, bytesPerPixel)));
    }
  }
  return scanlines;
}

std::string PngInfo::chunk(const std::string &type) const {
  for (const PngChunkInfo &found : chunks)
    if (found.type == type)
      return found.data;
  return "";
}

bool PngInfo::has(const std::string &type) const {
  return std::any_of(chunks.begin(), chunks.end(), [&](const PngChunkInfo &found) { return found.type == type; });
}

PngInfo ReadPngInfo(const std::string &bytes) {
  if (bytes.compare(0, kSignature.size(), kSignature) != 0)
    throw std::runtime_error("not a PNG file");
  PngInfo info;
  for (size_t at = kSignature.size(); at + 12 <= bytes.size();) {
    uint32_t length = ReadBigEndian32(bytes, at);
    info.chunks.push_back({bytes.substr(at + 4, 4), bytes.substr(at + 8, length)});
    at += 12 + size_t{length};
  }
  std::string header = info.chunk("IHDR");
  if (header.size() != 13)
    throw std::runtime_error("no IHDR chunk");
  info.bitDepth = uint8_t(header[8]);
  info.colourType = uint8_t(header[9]);
  return info;
}

void WriteBitmap(const std::string &name, const RgbaPicture &picture) {
  const pxcodec::PictureFormat &format = picture.format;
  pxcodec::BitmapWriter writer(name.c_str(), format);
  std::vector<uint8_t> row(format.rowBytes());
  for (uint32_t y = 0; y < format.height; ++y) {
    const pxcodec::Rgba *pixels = picture.pixels.data() + size_t{y} * format.width;
    for (uint32_t x = 0; x < format.width; ++x) {
      const pxcodec::Rgba &pixel = pixels[x];
      switch (format.layout) {
      case pxcodec::PixelLayout::Indexed8:
        row[x] = uint8_t(std::find(format.palette.begin(), format.palette.end(), pixel) - format.palette.begin());
        break;
      case pxcodec::PixelLayout::Rgb24:
        row[3 * x] = pixel.r;
        row[3 * x + 1] = pixel.g;
        row[3 * x + 2] = pixel.b;
        break;
      case pxcodec::PixelLayout::Rgba32:
        row[4 * x] = pixel.r;
        row[4 * x + 1] = pixel.g;
        row[4 * x + 2] = pixel.b;
        row[4 * x + 3] = pixel.a;
        break;
      }
    }
    writer.writeRow(y, row.data());
  }
  writer.commit();
}

RgbaPicture ReadBitmap(const std::string &name) {
  pxcodec::BitmapReader reader(name.c_str(), {});
  RgbaPicture picture{reader.format(), {}};
  picture.pixels.resize(size_t{picture.format.width} * picture.format.height);
  std::vector<uint8_t> row(picture.format.rowBytes());
  for (uint32_t y = 0; y < picture.format.height; ++y) {
    reader.readRow(row.data());
    pxcodec::ExpandToRgba(picture.format, row.data(), picture.pixels.data() + size_t{y} * picture.format.width);
  }
  return picture;
}
