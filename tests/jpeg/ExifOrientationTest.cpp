// Reading the orientation out of an EXIF segment, well formed in both byte orders and damaged in the
// ways that must not be trusted or read past.
#include "ExifOrientation.h"
#include "JpegTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Offsets in ExifPayload's segment: the TIFF structure starts after the 6 signature bytes; its
// directory holds two 12-byte entries, the orientation second.
constexpr size_t kByteOrder = 6, kMagic = 8, kDirectoryOffset = 10, kEntryCount = 14;
constexpr size_t kOrientationEntry = 28, kOrientationType = 30, kOrientationValue = 36;

std::string Patched(std::string bytes, size_t at, const std::string &with) {
  return bytes.replace(at, with.size(), with);
}

uint16_t Read(const std::string &segment) {
  return pxcodec::ReadExifOrientation(reinterpret_cast<const uint8_t *>(segment.data()), segment.size());
}

TEST(ExifOrientation, ReadsEveryValueInBothByteOrders) {
  for (bool bigEndian : {false, true})
    for (uint16_t value = 1; value <= 8; ++value)
      EXPECT_EQ(Read(ExifPayload(value, bigEndian)), value) << (bigEndian ? "MM " : "II ") << value;
}

TEST(ExifOrientation, IgnoresWhatCannotBeTrusted) {
  const std::string little = ExifPayload(6, false);
  const std::string big = ExifPayload(6, true);
  struct Case {
    const char *what;
    std::string segment;
    uint16_t expected;
  };
  const Case cases[] = {
      {"an XMP segment, not EXIF", Patched(little, 0, "http:/"), 0},
      {"an unknown byte order", Patched(little, kByteOrder, "IM"), 0},
      {"a wrong TIFF magic number", Patched(big, kMagic, std::string("\0\x2B", 2)), 0},
      {"a directory with no room for its count", Patched(little, kDirectoryOffset, std::string("\x25\0\0\0", 4)), 0},
      {"a directory offset near 4 GiB", Patched(big, kDirectoryOffset, "\xFF\xFF\xFF\xF0"), 0},
      {"more entries declared than present", Patched(little, kEntryCount, "\x40\x00"), 6},
      {"the orientation entry cut short", little.substr(0, kOrientationEntry + 11), 0},
      // Orientations stored as LONG or SLONG, as some cameras write them, used to be ignored.
      {"a big-endian LONG", Patched(Patched(big, kOrientationType, std::string("\0\x04", 2)), kOrientationValue,
                                    std::string("\0\0\0\x06", 4)), 6},
      {"a little-endian SLONG", Patched(Patched(little, kOrientationType, std::string("\x09\0", 2)),
                                        kOrientationValue, std::string("\x06\0\0\0", 4)), 6},
      {"a LONG above 8", Patched(Patched(big, kOrientationType, std::string("\0\x04", 2)), kOrientationValue,
                                 std::string("\0\x01\0\x06", 4)), 0},
      {"an orientation of type ASCII", Patched(big, kOrientationType, std::string("\0\x02", 2)), 0},
      {"orientation 0", Patched(little, kOrientationValue, std::string("\0\0", 2)), 0},
      {"orientation 9", Patched(big, kOrientationValue, std::string("\0\x09", 2)), 0},
      {"no orientation entry", Patched(little, kEntryCount, "\x01\x00"), 0},
      {"a segment shorter than a TIFF header", little.substr(0, 12), 0},
  };
  for (const Case &test : cases)
    EXPECT_EQ(Read(test.segment), test.expected) << test.what;
}

} // namespace
