#include "Exif.h"

namespace pxcodec {
namespace {

constexpr size_t kTiffHeaderBytes = 8;
constexpr size_t kEntryBytes = 12;
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kXResolutionTag = 0x011A;
constexpr uint16_t kYResolutionTag = 0x011B;
constexpr uint16_t kResolutionUnitTag = 0x0128;
constexpr uint16_t kExifDirectoryTag = 0x8769;
constexpr uint16_t kPixelXDimensionTag = 0xA002;
constexpr uint16_t kPixelYDimensionTag = 0xA003;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kLongType = 4;
constexpr uint16_t kRationalType = 5;
constexpr uint16_t kSignedLongType = 9;
constexpr uint16_t kInches = 2;
constexpr uint16_t kCentimetres = 3;

// The TIFF structure's numbers in its byte order, read and written within its bounds.
class TiffBytes {
public:
  TiffBytes(uint8_t *data, size_t size) : data_(data), size_(size) {
    bool big = size >= kTiffHeaderBytes && data[0] == 'M' && data[1] == 'M';
    bool little = size >= kTiffHeaderBytes && data[0] == 'I' && data[1] == 'I';
    bigEndian_ = big;
    sound_ = (big || little) && get16(2) == kTiffMagic;
  }

  bool sound() const { return sound_; }
  bool holds(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

  uint16_t get16(uint64_t offset) const {
    const uint8_t *at = data_ + offset;
    return static_cast<uint16_t>(bigEndian_ ? at[0] << 8 | at[1] : at[1] << 8 | at[0]);
  }

  uint32_t get32(uint64_t offset) const {
    uint32_t first = get16(offset), second = get16(offset + 2);
    return bigEndian_ ? first << 16 | second : second << 16 | first;
  }

  void set16(uint64_t offset, uint16_t value) {
    data_[offset + (bigEndian_ ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
    data_[offset + (bigEndian_ ? 1 : 0)] = static_cast<uint8_t>(value);
  }

  void set32(uint64_t offset, uint32_t value) {
    set16(offset + (bigEndian_ ? 0 : 2), static_cast<uint16_t>(value >> 16));
    set16(offset + (bigEndian_ ? 2 : 0), static_cast<uint16_t>(value));
  }

  // Where the entry of the tag lies in the directory at offset, or 0 when it has none.
  uint64_t findEntry(uint64_t directory, uint16_t tag) const {
    if (!holds(directory, 2))
      return 0;
    uint16_t entries = get16(directory);
    for (uint64_t entry = directory + 2; entries > 0 && holds(entry, kEntryBytes); entry += kEntryBytes, --entries)
      if (get16(entry) == tag)
        return entry;
    return 0;
  }

  uint64_t firstDirectory() const { return get32(4); }

  // The value of a single SHORT, LONG or SLONG entry; none for other types.
  std::optional<uint32_t> integer(uint64_t entry) const {
    if (entry == 0 || get32(entry + 4) < 1)
      return std::nullopt;
    uint16_t type = get16(entry + 2);
    if (type == kShortType)
      return get16(entry + 8);
    if (type == kLongType || type == kSignedLongType)
      return get32(entry + 8);
    return std::nullopt;
  }

  // A RATIONAL entry's value rounded to a whole number; none when it is not one or divides by zero.
  std::optional<uint32_t> rational(uint64_t entry) const {
    if (entry == 0 || get16(entry + 2) != kRationalType || get32(entry + 4) < 1)
      return std::nullopt;
    uint64_t at = get32(entry + 8);
    if (!holds(at, 8) || get32(at + 4) == 0)
      return std::nullopt;
    return static_cast<uint32_t>((uint64_t{get32(at)} + get32(at + 4) / 2) / get32(at + 4));
  }

  // Sets a single SHORT or LONG entry to value, as a LONG where a SHORT cannot hold it.
  void setInteger(uint64_t entry, uint32_t value) {
    if (!integer(entry) || get32(entry + 4) != 1)
      return;
    if (value > UINT16_MAX || get16(entry + 2) != kShortType) {
      set16(entry + 2, kLongType);
      set32(entry + 8, value);
    } else {
      set16(entry + 8, static_cast<uint16_t>(value));
      set16(entry + 10, 0);
    }
  }

private:
  uint8_t *data_;
  size_t size_;
  bool bigEndian_ = false;
  bool sound_ = false;
};

uint32_t PixelsPerMetre(uint32_t density, uint16_t unit) {
  uint64_t perMetre = unit == kInches ? (uint64_t{density} * 10000 + 127) / 254 : uint64_t{density} * 100;
  return perMetre > UINT32_MAX ? 0 : static_cast<uint32_t>(perMetre);
}

} // namespace

uint16_t ExifOrientationOf(const uint8_t *tiff, size_t size) {
  TiffBytes bytes(const_cast<uint8_t *>(tiff), size);
  if (!bytes.sound())
    return 0;
  std::optional<uint32_t> value = bytes.integer(bytes.findEntry(bytes.firstDirectory(), kOrientationTag));
  return value && *value >= 1 && *value <= 8 ? static_cast<uint16_t>(*value) : 0;
}

std::optional<ExifResolution> ExifResolutionOf(const uint8_t *tiff, size_t size) {
  TiffBytes bytes(const_cast<uint8_t *>(tiff), size);
  if (!bytes.sound())
    return std::nullopt;
  uint64_t directory = bytes.firstDirectory();
  std::optional<uint32_t> unit = bytes.integer(bytes.findEntry(directory, kResolutionUnitTag));
  std::optional<uint32_t> x = bytes.rational(bytes.findEntry(directory, kXResolutionTag));
  std::optional<uint32_t> y = bytes.rational(bytes.findEntry(directory, kYResolutionTag));
  // The unit is inches when the tag is left out.
  uint16_t inUnit = static_cast<uint16_t>(unit.value_or(kInches));
  if (!x || !y || *x == 0 || *y == 0 || (inUnit != kInches && inUnit != kCentimetres))
    return std::nullopt;
  ExifResolution resolution{PixelsPerMetre(*x, inUnit), PixelsPerMetre(*y, inUnit)};
  if (resolution.pixelsPerMetreX == 0 || resolution.pixelsPerMetreY == 0)
    return std::nullopt;
  return resolution;
}

void MarkExifUpright(std::vector<uint8_t> &tiff, uint32_t width, uint32_t height) {
  TiffBytes bytes(tiff.data(), tiff.size());
  if (!bytes.sound())
    return;
  uint64_t directory = bytes.firstDirectory();
  bytes.setInteger(bytes.findEntry(directory, kOrientationTag), 1);
  std::optional<uint32_t> exifDirectory = bytes.integer(bytes.findEntry(directory, kExifDirectoryTag));
  if (!exifDirectory)
    return;
  bytes.setInteger(bytes.findEntry(*exifDirectory, kPixelXDimensionTag), width);
  bytes.setInteger(bytes.findEntry(*exifDirectory, kPixelYDimensionTag), height);
}

} // namespace pxcodec
