// PNG to bitmap: reduced to 8 bits a channel, palette and grey kept where the bitmap can hold them.
#pragma once

#include "BitmapWriter.h"
#include "ByteSource.h"
#include "CodecSettings.h"

namespace pxcodec {

// Decodes the PNG the input holds into a bitmap; throws CodecError on failure. The metafile player
// decodes the PNGs its records embed so, from memory into memory.
void DecodePngToBitmap(ByteSource &input, const BitmapDestination &output, const CodecSettings &settings);

// Reads the file input and writes the file output atomically.
void ConvertPngToBitmap(const char *input, const char *output, const CodecSettings &settings);

} // namespace pxcodec
