// Palette indices of uncompressed and run-length coded bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxcodec {

// Unpacks a stored row of 1-, 2-, 4- or 8-bit indices, the leftmost pixel in the highest bits, into one
// byte per pixel.
void UnpackIndices(const uint8_t *stored, uint8_t *indices, uint32_t width, uint16_t bitsPerPixel);

// Fails as malformed unless every index names a colour of the palette; name is what messages call the
// bitmap.
void CheckIndices(const uint8_t *indices, size_t count, size_t paletteSize, const char *name);

} // namespace pxcodec
