// The bitmap reader, which every encoder relies on, reading every row of whatever it is given.
#include "BitmapReader.h"
#include "CodecError.h"
#include "FuzzInput.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input = WriteScratchFile("input.bmp", data, size);
  try {
    pxcodec::BitmapReader reader(input.c_str(), {.pixelLimit = kFuzzPixelLimit});
    std::vector<uint8_t> row(reader.format().rowBytes());
    for (uint32_t y = 0; y < reader.format().height; ++y)
      reader.readRow(row.data());
  } catch (const pxcodec::CodecError &) {
  }
  return 0;
}
