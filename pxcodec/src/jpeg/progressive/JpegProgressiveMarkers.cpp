#include "JpegProgressiveMarkers.h"

#include "JpegBlockDct.h"

namespace pxcodec {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kQuantTables = 0xDB;
constexpr uint8_t kProgressiveFrame = 0xC2;
constexpr uint8_t kHuffmanTables = 0xC4;
constexpr uint8_t kRestartInterval = 0xDD;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kDotsPerInch = 1;
constexpr uint8_t kSamplePrecision = 8;
constexpr uint8_t kDcClass = 0, kAcClass = 1;

void Put16(std::vector<uint8_t> &bytes, uint32_t value) {
  bytes.push_back(static_cast<uint8_t>(value >> 8));
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
}

// A marker and the length of its segment, which counts itself and the payload that follows.
void PutMarker(std::vector<uint8_t> &bytes, uint8_t code, size_t payload) {
  bytes.push_back(kMarker);
  bytes.push_back(code);
  Put16(bytes, static_cast<uint32_t>(payload + 2));
}

void PutJfif(std::vector<uint8_t> &bytes, const JpegPicture &picture) {
  static constexpr uint8_t kIdentifier[] = {'J', 'F', 'I', 'F', 0, 1, 1}; // version 1.01
  PutMarker(bytes, kApp0, sizeof kIdentifier + 7);
  bytes.insert(bytes.end(), std::begin(kIdentifier), std::end(kIdentifier));
  bool resolution = picture.dotsPerInchX != 0 && picture.dotsPerInchY != 0;
  bytes.push_back(resolution ? kDotsPerInch : 0);
  Put16(bytes, resolution ? picture.dotsPerInchX : 1);
  Put16(bytes, resolution ? picture.dotsPerInchY : 1);
  bytes.push_back(0); // no thumbnail
  bytes.push_back(0);
}

void PutQuantTable(std::vector<uint8_t> &bytes, int slot, const JpegQuantTable &steps) {
  bytes.push_back(static_cast<uint8_t>(slot)); // 8-bit steps
  for (int k = 0; k < DCTSIZE2; ++k)
    bytes.push_back(static_cast<uint8_t>(steps[size_t(kZigzagToNatural[k])]));
}

void PutFrame(std::vector<uint8_t> &bytes, const JpegPicture &picture, const JpegStripLayout &layout) {
  int components = layout.components();
  PutMarker(bytes, kProgressiveFrame, 6 + 3 * size_t(components));
  bytes.push_back(kSamplePrecision);
  Put16(bytes, picture.height);
  Put16(bytes, picture.width);
  bytes.push_back(static_cast<uint8_t>(components));
  for (int c = 0; c < components; ++c) {
    auto sampling = static_cast<uint8_t>(layout.sampling(c));
    bytes.insert(bytes.end(), {static_cast<uint8_t>(c + 1), static_cast<uint8_t>(sampling << 4 | sampling),
                               static_cast<uint8_t>(c == 0 ? 0 : 1)});
  }
}

size_t SymbolsOf(const JHUFF_TBL &table) {
  size_t symbols = 0;
  for (int length = 1; length <= 16; ++length)
    symbols += table.bits[length];
  return symbols;
}

void PutHuffmanTable(std::vector<uint8_t> &bytes, uint8_t tableClass, int slot, const JHUFF_TBL &table) {
  size_t symbols = SymbolsOf(table);
  PutMarker(bytes, kHuffmanTables, 1 + 16 + symbols);
  bytes.push_back(static_cast<uint8_t>(tableClass << 4 | slot));
  bytes.insert(bytes.end(), table.bits + 1, table.bits + 17);
  bytes.insert(bytes.end(), table.huffval, table.huffval + symbols);
}

void PutRestartInterval(std::vector<uint8_t> &bytes, uint32_t interval) {
  PutMarker(bytes, kRestartInterval, 2);
  Put16(bytes, interval);
}

// components: each component's number and its tables (DC << 4 | AC).
void PutScan(std::vector<uint8_t> &bytes, const std::vector<std::pair<int, uint8_t>> &components, int first,
             int last) {
  PutMarker(bytes, kStartOfScan, 1 + 2 * components.size() + 3);
  bytes.push_back(static_cast<uint8_t>(components.size()));
  for (auto [component, tables] : components)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(component + 1), tables});
  bytes.insert(bytes.end(), {static_cast<uint8_t>(first), static_cast<uint8_t>(last), 0});
}

} // namespace

std::vector<uint8_t> JpegProgressiveHeaders(const JpegPicture &picture, const JpegStripLayout &layout,
                                            const std::vector<uint8_t> &metadata, const JpegQuantSteps &steps) {
  std::vector<uint8_t> bytes{kMarker, kStartOfImage};
  PutJfif(bytes, picture);
  bytes.insert(bytes.end(), metadata.begin(), metadata.end());
  bool colour = layout.components() == 3;
  PutMarker(bytes, kQuantTables, (1 + DCTSIZE2) * (colour ? 2 : 1));
  PutQuantTable(bytes, 0, steps.luminance);
  if (colour)
    PutQuantTable(bytes, 1, steps.chroma);
  PutFrame(bytes, picture, layout);
  return bytes;
}

std::vector<uint8_t> JpegDcScanHeader(const JpegStripLayout &layout, const JHUFF_TBL &luminance,
                                      const JHUFF_TBL *chroma) {
  std::vector<uint8_t> bytes;
  PutHuffmanTable(bytes, kDcClass, 0, luminance);
  if (chroma)
    PutHuffmanTable(bytes, kDcClass, 1, *chroma);
  PutRestartInterval(bytes, layout.dcRestartInterval());
  std::vector<std::pair<int, uint8_t>> components;
  for (int c = 0; c < layout.components(); ++c)
    components.push_back({c, static_cast<uint8_t>(c == 0 ? 0x00 : 0x10)});
  PutScan(bytes, components, 0, 0);
  return bytes;
}

std::vector<uint8_t> JpegAcScanHeader(const JpegStripLayout &layout, int component, int first, int last,
                                      const JHUFF_TBL &table) {
  std::vector<uint8_t> bytes;
  PutHuffmanTable(bytes, kAcClass, 0, table);
  PutRestartInterval(bytes, layout.acRestartInterval(component));
  PutScan(bytes, {{component, 0x00}}, first, last);
  return bytes;
}

} // namespace pxcodec
