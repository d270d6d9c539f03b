// Bitmap to metafile: the picture as one device-independent bitmap record.
#pragma once

#include "CodecSettings.h"

namespace pxcodec {

// Reads input, writes output atomically and throws CodecError on failure.
void ConvertBitmapToWmf(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
