// Constants of the PNG format that both the decoder and the encoder use.
#pragma once

#include <cstdint>

namespace pxcodec {

inline constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The pHYs unit for pixels per metre (the other unit, 0, gives only the aspect ratio).
inline constexpr uint8_t kPngUnitMetre = 1;

} // namespace pxcodec
