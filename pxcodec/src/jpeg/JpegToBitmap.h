// JPEG to bitmap: decoded row by row, turned upright by its EXIF orientation.
#pragma once

#include "CodecSettings.h"

namespace pxcodec {

// Reads input, writes output atomically and throws CodecError on failure.
void ConvertJpegToBitmap(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
