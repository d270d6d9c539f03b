// The checksum against zlib's, over every length around the folding's block sizes, from every
// alignment, and carried on from one part of the bytes to the next.
#include "Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> RandomBytes(size_t size) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(size);
  for (uint8_t &byte : bytes)
    byte = uint8_t(random());
  return bytes;
}

uint32_t ZlibCrc(uint32_t crc, const uint8_t *bytes, size_t size) { return uint32_t(crc32_z(crc, bytes, size)); }

TEST(Crc32, KnownValue) {
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(pxcodec::Crc32(0, digits, sizeof digits), 0xCBF43926u);
  EXPECT_EQ(pxcodec::Crc32(0, nullptr, 0), 0u);
}

TEST(Crc32, AgreesWithZlibForEveryLengthAndAlignment) {
  std::vector<uint8_t> bytes = RandomBytes(1 << 12);
  for (size_t offset = 0; offset < 16; ++offset)
    for (size_t size = 0; size + offset <= 300; ++size)
      ASSERT_EQ(pxcodec::Crc32(0, bytes.data() + offset, size), ZlibCrc(0, bytes.data() + offset, size))
          << "offset " << offset << ", size " << size;
  EXPECT_EQ(pxcodec::Crc32(0, bytes.data(), bytes.size()), ZlibCrc(0, bytes.data(), bytes.size()));
}

TEST(Crc32, CarriesOnFromAnEarlierChecksum) {
  std::vector<uint8_t> bytes = RandomBytes(100000);
  for (size_t split : {size_t{0}, size_t{3}, size_t{64}, size_t{1000}, size_t{65537}}) {
    uint32_t first = pxcodec::Crc32(0, bytes.data(), split);
    EXPECT_EQ(pxcodec::Crc32(first, bytes.data() + split, bytes.size() - split), ZlibCrc(0, bytes.data(), bytes.size()))
        << "split at " << split;
  }
}

} // namespace
