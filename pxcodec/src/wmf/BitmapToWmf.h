// Bitmap to metafile: the picture as one device-independent bitmap record.
#pragma once

namespace pxcodec {

// Reads input, writes output atomically and throws CodecError on failure.
void ConvertBitmapToWmf(const char *input, const char *output);

} // namespace pxcodec
