#include "BitmapIndices.h"

#include "CodecError.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pxcodec {

void UnpackIndices(const uint8_t *stored, uint8_t *indices, uint32_t width, uint16_t bitsPerPixel) {
  if (bitsPerPixel == 8) {
    std::memcpy(indices, stored, width);
    return;
  }
  const unsigned perByte = 8 / bitsPerPixel;
  const unsigned mask = (1u << bitsPerPixel) - 1;
  for (uint32_t x = 0; x < width; ++stored) {
    unsigned byte = *stored;
    for (unsigned i = 0; i < perByte && x < width; ++i, ++x)
      indices[x] = static_cast<uint8_t>(byte >> (8 - bitsPerPixel * (i + 1)) & mask);
  }
}

void CheckIndices(const uint8_t *indices, size_t count, size_t paletteSize, const char *name) {
  if (paletteSize > 255)
    return;
  const uint8_t *largest = std::max_element(indices, indices + count);
  if (largest != indices + count && *largest >= paletteSize)
    Fail(PXCODEC_ERROR_MALFORMED, std::string(name) + " pixel uses colour " + std::to_string(*largest) +
                                      ", beyond its palette of " + std::to_string(paletteSize) + " colours");
}

} // namespace pxcodec
