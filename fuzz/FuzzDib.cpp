// The bitmaps that metafile records carry, decoded from memory as the player decodes them. Input that
// starts as a bitmap file is its DIB, so that bitmap files seed the target; otherwise the first byte
// chooses a colour table of palette indexes (bit 0) or a device bitmap (bit 1) for the bytes after it.
#include "CodecError.h"
#include "FuzzInput.h"
#include "WmfDib.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  constexpr size_t kFileHeaderBytes = 14;
  const pxcodec::CodecSettings settings{.pixelLimit = kFuzzPixelLimit, .memoryLimit = kFuzzMemoryLimit};
  const QList<QRgb> logicalPalette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
  try {
    if (size >= kFileHeaderBytes && std::memcmp(data, "BM", 2) == 0)
      pxcodec::DecodeDib({data + kFileHeaderBytes, size - kFileHeaderBytes}, settings, logicalPalette);
    else if (size > 0 && (data[0] & 2) != 0)
      pxcodec::DecodeBitmap16({data + 1, size - 1}, pxcodec::kBitmap16BitsOffset, settings, logicalPalette);
    else if (size > 0)
      pxcodec::DecodeDib({data + 1, size - 1}, settings, logicalPalette, (data[0] & 1) != 0);
  } catch (const pxcodec::CodecError &) {
  }
  return 0;
}
