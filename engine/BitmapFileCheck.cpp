#include "BitmapFileCheck.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unistd.h>

namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV2HeaderBytes = 52;
constexpr uint32_t kV3HeaderBytes = 56;
constexpr uint32_t kV4HeaderBytes = 108;
constexpr uint32_t kV5HeaderBytes = 124;
// OS/2 2.x headers may stop after any field from the bit count on.
constexpr uint32_t kOs2MinHeaderBytes = 16;
constexpr uint32_t kOs2MaxHeaderBytes = 64;
constexpr uint64_t kHeadBytes = kFileHeaderBytes + kV5HeaderBytes;

enum Compression : uint32_t { kRgb = 0, kBitFields = 3, kAlphaBitFields = 6 };

uint32_t U16(const unsigned char *bytes) { return bytes[0] | bytes[1] << 8; }
uint32_t U32(const unsigned char *bytes) { return U16(bytes) | U16(bytes + 2) << 16; }

bool IsWindowsHeaderSize(uint32_t bytes) {
  return bytes == kInfoHeaderBytes || bytes == kV2HeaderBytes || bytes == kV3HeaderBytes || bytes == kV4HeaderBytes ||
         bytes == kV5HeaderBytes;
}

bool IsHeaderSize(uint32_t bytes) {
  return bytes == kCoreHeaderBytes || IsWindowsHeaderSize(bytes) ||
         (bytes >= kOs2MinHeaderBytes && bytes <= kOs2MaxHeaderBytes);
}

bool IsBitCount(uint32_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

struct Geometry {
  uint64_t width = 0, height = 0;
  uint32_t planes = 0, bitsPerPixel = 0;
  uint32_t compression = kRgb;
  uint32_t imageBytes = 0;
};

Geometry GeometryOf(const unsigned char *info, uint32_t headerBytes) {
  Geometry geometry;
  if (headerBytes == kCoreHeaderBytes) {
    geometry.width = U16(info + 4);
    geometry.height = U16(info + 6);
    geometry.planes = U16(info + 8);
    geometry.bitsPerPixel = U16(info + 10);
    return geometry;
  }
  auto width = static_cast<int32_t>(U32(info + 4)), height = static_cast<int32_t>(U32(info + 8));
  geometry.width = width > 0 ? static_cast<uint64_t>(width) : 0;
  geometry.height = static_cast<uint64_t>(std::llabs(height));
  geometry.planes = U16(info + 12);
  geometry.bitsPerPixel = U16(info + 14);
  if (headerBytes >= 20)
    geometry.compression = U32(info + 16);
  if (headerBytes >= 24)
    geometry.imageBytes = U32(info + 20);
  return geometry;
}

// The bytes of the pixel data: rows of whole 32-bit words for an uncompressed picture, the image size
// field for a compressed one (at least one byte when the field is not given). Saturates instead of
// overflowing.
uint64_t PixelBytes(const Geometry &geometry, uint32_t headerBytes) {
  bool uncompressed = geometry.compression == kRgb ||
                      (IsWindowsHeaderSize(headerBytes) &&
                       (geometry.compression == kBitFields || geometry.compression == kAlphaBitFields));
  if (!uncompressed)
    return geometry.imageBytes != 0 ? geometry.imageBytes : 1;
  uint64_t stride = (geometry.width * geometry.bitsPerPixel + 31) / 32 * 4;
  return geometry.height > std::numeric_limits<uint64_t>::max() / stride ? std::numeric_limits<uint64_t>::max()
                                                                          : geometry.height * stride;
}

bool Refuse(std::string &whyNot, std::string reason) {
  whyNot = std::move(reason);
  return false;
}

} // namespace

bool CheckBitmapFile(int fd, uint64_t fileBytes, const std::string &name, std::string &whyNot) {
  unsigned char head[kHeadBytes] = {};
  ssize_t got = ::pread(fd, head, sizeof head, 0);
  if (got < 0)
    return Refuse(whyNot, "cannot read " + name);
  if (got < 2 || head[0] != 'B' || head[1] != 'M')
    return Refuse(whyNot, name + " is not a BMP file");
  uint32_t headerBytes = got >= 18 ? U32(head + kFileHeaderBytes) : 0;
  if (!IsHeaderSize(headerBytes) || static_cast<uint64_t>(got) < kFileHeaderBytes + headerBytes)
    return Refuse(whyNot, name + " has no valid BMP header");
  Geometry geometry = GeometryOf(head + kFileHeaderBytes, headerBytes);
  if (geometry.width == 0 || geometry.height == 0 || geometry.planes != 1 || !IsBitCount(geometry.bitsPerPixel))
    return Refuse(whyNot, name + " has no valid BMP header");
  uint64_t declaredFileBytes = U32(head + 2);
  uint64_t pixelOffset = U32(head + 10);
  uint64_t pixelBytes = PixelBytes(geometry, headerBytes);
  uint64_t declared = pixelBytes > std::numeric_limits<uint64_t>::max() - pixelOffset ? pixelBytes : pixelOffset + pixelBytes;
  declared = std::max(declared, declaredFileBytes);
  if (declared > fileBytes)
    return Refuse(whyNot, name + " holds " + std::to_string(fileBytes) + " of the " + std::to_string(declared) +
                              " bytes its header declares");
  return true;
}
