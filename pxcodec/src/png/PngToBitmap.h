// PNG to bitmap: reduced to 8 bits a channel, palette and grey kept where the bitmap can hold them.
#pragma once

#include "CodecSettings.h"

namespace pxcodec {

// Reads input, writes output atomically and throws CodecError on failure.
void ConvertPngToBitmap(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
