// JPEG to bitmap: decoded row by row, turned upright by its EXIF orientation.
#pragma once

#include "BitmapWriter.h"
#include "ByteSource.h"
#include "CodecSettings.h"

namespace pxcodec {

// Decodes the JPEG the input holds into a bitmap; throws CodecError on failure. The metafile player
// decodes the JPEGs its records embed so, from memory into memory.
void DecodeJpegToBitmap(ByteSource &input, const BitmapDestination &output, const CodecSettings &settings);

// Reads the file input and writes the file output atomically.
void ConvertJpegToBitmap(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
