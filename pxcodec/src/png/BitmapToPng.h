// Bitmap to PNG: lossless, in the smallest exact encoding, compressed on several threads.
#pragma once

namespace pxcodec {

// threads only changes the speed: the file is the same for any number.
void EncodeBitmapAsPng(const char *input, const char *output, unsigned threads);

// EncodeBitmapAsPng on the default threads; throws CodecError on failure.
void ConvertBitmapToPng(const char *input, const char *output);

} // namespace pxcodec
