#include "ExifOrientation.h"

#include <cstring>

namespace pxcodec {
namespace {

constexpr uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr size_t kTiffHeaderBytes = 8;
constexpr size_t kEntryBytes = 12;
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kLongType = 4;
constexpr uint16_t kSignedLongType = 9;

// Reads the TIFF structure's numbers in its byte order, within its bounds.
class TiffBytes {
public:
  TiffBytes(const uint8_t *data, size_t size, bool bigEndian) : data_(data), size_(size), bigEndian_(bigEndian) {}

  bool holds(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

  uint16_t get16(uint64_t offset) const {
    const uint8_t *at = data_ + offset;
    return static_cast<uint16_t>(bigEndian_ ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
  }

  uint32_t get32(uint64_t offset) const {
    uint32_t first = get16(offset), second = get16(offset + 2);
    return bigEndian_ ? first << 16 | second : second << 16 | first;
  }

private:
  const uint8_t *data_;
  size_t size_;
  bool bigEndian_;
};

// The value of an orientation entry: a SHORT as the standard has it, or the LONG or SLONG some
// cameras write; 0 for any other type or a value outside 1 to 8.
uint16_t OrientationValue(const TiffBytes &bytes, uint64_t entry) {
  uint16_t type = bytes.get16(entry + 2);
  if (bytes.get32(entry + 4) < 1)
    return 0;
  uint32_t value = 0;
  if (type == kShortType)
    value = bytes.get16(entry + 8);
  else if (type == kLongType || type == kSignedLongType)
    value = bytes.get32(entry + 8);
  return value >= 1 && value <= 8 ? static_cast<uint16_t>(value) : 0;
}

} // namespace

uint16_t ReadExifOrientation(const uint8_t *segment, size_t size) {
  if (size < sizeof kExifSignature + kTiffHeaderBytes ||
      std::memcmp(segment, kExifSignature, sizeof kExifSignature) != 0)
    return 0;
  const uint8_t *tiff = segment + sizeof kExifSignature;
  bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
  if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I'))
    return 0;
  TiffBytes bytes(tiff, size - sizeof kExifSignature, bigEndian);
  if (bytes.get16(2) != kTiffMagic)
    return 0;
  uint64_t directory = bytes.get32(4);
  if (!bytes.holds(directory, 2))
    return 0;
  uint16_t entries = bytes.get16(directory);
  for (uint64_t entry = directory + 2; entries > 0 && bytes.holds(entry, kEntryBytes);
       entry += kEntryBytes, --entries) {
    if (bytes.get16(entry) != kOrientationTag)
      continue;
    return OrientationValue(bytes, entry);
  }
  return 0;
}

Orientation OrientationFromExif(uint16_t value) {
  switch (value) {
  case 2: return {false, true, false};
  case 3: return {false, true, true};
  case 4: return {false, false, true};
  case 5: return {true, false, false};
  case 6: return {true, true, false};
  case 7: return {true, true, true};
  case 8: return {true, false, true};
  default: return {};
  }
}

} // namespace pxcodec
