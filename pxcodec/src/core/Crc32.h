// The CRC-32 of ISO 3309 and ITU-T V.42, the checksum of PNG chunks (and gzip, zlib's crc32).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxcodec {

// The checksum of the bytes that follow those whose checksum is crc (0 for none before).
uint32_t Crc32(uint32_t crc, const uint8_t *bytes, size_t size);

} // namespace pxcodec
