// Rows of any picture layout as red, green, blue, alpha pixels, the one form the PNG encoder inspects.
#pragma once

#include "Picture.h"

#include <cstdint>

namespace pxcodec {

void ExpandToRgba(const PictureFormat &format, const uint8_t *pixels, Rgba *out);

} // namespace pxcodec
