// Reading and mending EXIF's orientation, resolution and pixel dimensions in TIFF structures made
// here in both byte orders.
#include "Exif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;

class Tiff {
public:
  explicit Tiff(bool bigEndian) : big_(bigEndian) {}

  void put16(uint32_t value) {
    uint8_t high = uint8_t(value >> 8), low = uint8_t(value);
    bytes.insert(bytes.end(), big_ ? std::initializer_list<uint8_t>{high, low} : std::initializer_list<uint8_t>{low, high});
  }
  void put32(uint32_t value) {
    put16(big_ ? value >> 16 : value & 0xFFFF);
    put16(big_ ? value & 0xFFFF : value >> 16);
  }
  void entry(uint16_t tag, uint16_t type, uint32_t value) {
    put16(tag);
    put16(type);
    put32(1);
    if (type == kShort) {
      put16(value);
      put16(0);
    } else {
      put32(value);
    }
  }
  uint32_t get(size_t at, uint16_t type) const {
    auto byte = [&](size_t i) { return uint32_t(bytes[at + i]); };
    if (type == kShort)
      return big_ ? byte(0) << 8 | byte(1) : byte(1) << 8 | byte(0);
    return big_ ? byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)
                : byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
  }

  std::vector<uint8_t> bytes;

private:
  bool big_;
};

// The header; IFD0 at 8 with orientation 6, resolution 72/1 by 144/2 dots per centimetre (the
// rationals at 74 and 82) and the EXIF directory at 90, which holds the pixel dimensions 100 (a SHORT,
// its entry at 92) and 50 (a LONG, at 104).
std::vector<uint8_t> PhotoTiff(bool bigEndian) {
  Tiff tiff(bigEndian);
  tiff.bytes = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')};
  tiff.put16(42);
  tiff.put32(8);
  tiff.put16(5);
  tiff.entry(0x0112, kShort, 6);
  tiff.entry(0x011A, kRational, 74);
  tiff.entry(0x011B, kRational, 82);
  tiff.entry(0x0128, kShort, 3);
  tiff.entry(0x8769, kLong, 90);
  tiff.put32(0);
  for (uint32_t value : {72, 1, 144, 2})
    tiff.put32(value);
  tiff.put16(2);
  tiff.entry(0xA002, kShort, 100);
  tiff.entry(0xA003, kLong, 50);
  tiff.put32(0);
  return tiff.bytes;
}

TEST(Exif, ReadsAndMendsInBothByteOrders) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "MM" : "II");
    Tiff tiff(bigEndian);
    tiff.bytes = PhotoTiff(bigEndian);
    EXPECT_EQ(pxcodec::ExifOrientationOf(tiff.bytes.data(), tiff.bytes.size()), 6);
    std::optional<pxcodec::ExifResolution> resolution = pxcodec::ExifResolutionOf(tiff.bytes.data(), tiff.bytes.size());
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->pixelsPerMetreX, 7200u);
    EXPECT_EQ(resolution->pixelsPerMetreY, 7200u);

    pxcodec::MarkExifUpright(tiff.bytes, 70000, 100);
    EXPECT_EQ(pxcodec::ExifOrientationOf(tiff.bytes.data(), tiff.bytes.size()), 1);
    // The SHORT width cannot hold 70000 and becomes a LONG; the LONG height stays one.
    size_t width = 92, height = 104;
    EXPECT_EQ(tiff.get(width + 2, kShort), kLong);
    EXPECT_EQ(tiff.get(width + 8, kLong), 70000u);
    EXPECT_EQ(tiff.get(height + 2, kShort), kLong);
    EXPECT_EQ(tiff.get(height + 8, kLong), 100u);
  }
}

TEST(Exif, LeavesWhatItCannotTrust) {
  std::vector<uint8_t> tiff = PhotoTiff(false);
  std::vector<uint8_t> cut(tiff.begin(), tiff.begin() + 20);
  std::vector<uint8_t> before = cut;
  pxcodec::MarkExifUpright(cut, 1, 1);
  EXPECT_EQ(cut, before) << "an orientation entry cut short is left alone";
  std::vector<uint8_t> notTiff = {'X', 'X', 42, 0, 8, 0, 0, 0};
  EXPECT_EQ(pxcodec::ExifOrientationOf(notTiff.data(), notTiff.size()), 0);
  EXPECT_FALSE(pxcodec::ExifResolutionOf(notTiff.data(), notTiff.size()));
  std::vector<uint8_t> zeroDenominator = tiff;
  zeroDenominator[74 + 4] = 0; // the X resolution's denominator
  EXPECT_FALSE(pxcodec::ExifResolutionOf(zeroDenominator.data(), zeroDenominator.size()));
}

} // namespace
