#include "ExifOrientation.h"

#include "Exif.h"

#include <cstring>

namespace pxcodec {
namespace {

constexpr uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};

} // namespace

uint16_t ReadExifOrientation(const uint8_t *segment, size_t size) {
  if (size < sizeof kExifSignature || std::memcmp(segment, kExifSignature, sizeof kExifSignature) != 0)
    return 0;
  return ExifOrientationOf(segment + sizeof kExifSignature, size - sizeof kExifSignature);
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
