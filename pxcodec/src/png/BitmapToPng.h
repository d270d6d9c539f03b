// Bitmap to PNG: lossless, in the smallest exact encoding, compressed on several threads.
#pragma once

#include "CodecSettings.h"

namespace pxcodec {

// Throws CodecError on failure. The threads the settings allow change only the speed: the file is the
// same for any number.
void ConvertBitmapToPng(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
