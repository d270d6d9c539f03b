// JPEG to bitmap: decoded row by row, turned upright by its EXIF orientation.
#pragma once

namespace pxcodec {

// Reads input, writes output atomically and throws CodecError on failure.
void ConvertJpegToBitmap(const char *input, const char *output);

} // namespace pxcodec
