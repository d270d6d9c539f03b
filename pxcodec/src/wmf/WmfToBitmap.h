// Metafile to bitmap: the records played onto a picture with Qt's painter.
#pragma once

#include "CodecSettings.h"

namespace pxcodec {

// Reads input, writes output atomically and throws CodecError on failure.
void ConvertWmfToBitmap(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
