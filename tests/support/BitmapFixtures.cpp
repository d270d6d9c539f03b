#include "BitmapFixtures.h"

#include "TestFiles.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;

std::string InfoHeader(const BitmapFixture &f) {
  std::string info = Le32(f.headerBytes);
  if (f.headerBytes == kCoreHeaderBytes)
    return info + Le16(static_cast<uint16_t>(f.width)) + Le16(static_cast<uint16_t>(f.height)) + Le16(f.planes) +
           Le16(f.bitsPerPixel);
  info += Le32(static_cast<uint32_t>(f.width)) + Le32(static_cast<uint32_t>(f.height)) + Le16(f.planes) +
          Le16(f.bitsPerPixel) + Le32(f.compression) + Le32(f.imageBytes) +
          Le32(static_cast<uint32_t>(f.pixelsPerMetreX)) + Le32(static_cast<uint32_t>(f.pixelsPerMetreY)) +
          Le32(f.coloursUsed) + Le32(0);
  if (f.headerBytes > kInfoHeaderBytes)
    for (uint32_t mask : f.masks)
      info += Le32(mask);
  info.resize(f.headerBytes, '\0');
  return info;
}

std::string Palette(const BitmapFixture &f) {
  std::string entries;
  for (uint32_t colour : f.palette) {
    entries += {static_cast<char>(colour), static_cast<char>(colour >> 8), static_cast<char>(colour >> 16)};
    if (f.headerBytes != kCoreHeaderBytes)
      entries += '\0';
  }
  return entries;
}

} // namespace

BitmapFixture OneRowFixture(uint16_t bits, int32_t width, std::vector<uint32_t> palette, std::string row,
                             uint32_t coloursUsed, uint32_t headerBytes) {
  BitmapFixture f;
  f.headerBytes = headerBytes;
  f.width = width;
  f.bitsPerPixel = bits;
  f.coloursUsed = coloursUsed;
  f.palette = std::move(palette);
  f.pixels = StoredRows({std::move(row)}, false);
  return f;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values)
    bytes += static_cast<char>(value);
  return bytes;
}

std::string Le16(uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }

std::string Le32(uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

std::string BitmapFixture::bytes() const {
  std::string headers = InfoHeader(*this);
  if (headerBytes == kInfoHeaderBytes)
    for (uint32_t mask : masks)
      headers += Le32(mask);
  headers += Palette(*this) + gap;
  uint64_t offset = pixelOffset >= 0 ? static_cast<uint64_t>(pixelOffset) : 14 + headers.size();
  uint64_t size = 14 + headers.size() + pixels.size();
  uint64_t sizeField = fileBytes >= 0 ? static_cast<uint64_t>(fileBytes) : size;
  return "BM" + Le32(static_cast<uint32_t>(sizeField)) + Le32(0) + Le32(static_cast<uint32_t>(offset)) + headers +
         pixels;
}

std::string BitmapFixture::writeTo(const std::string &name) const {
  WriteFile(name, bytes());
  return name;
}

std::string StoredRows(const std::vector<std::string> &rowsTopDown, bool topDown) {
  std::string stored;
  auto append = [&stored](std::string row) {
    row.resize((row.size() + 3) / 4 * 4, '\0');
    stored += row;
  };
  if (topDown)
    std::for_each(rowsTopDown.begin(), rowsTopDown.end(), append);
  else
    std::for_each(rowsTopDown.rbegin(), rowsTopDown.rend(), append);
  return stored;
}
