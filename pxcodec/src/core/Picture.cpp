#include "Picture.h"

#include "CodecError.h"

#include <algorithm>
#include <string>

namespace pxcodec {
namespace {

thread_local uint64_t threadPixelLimit = 0;

} // namespace

void SetPixelLimit(uint64_t pixels) { threadPixelLimit = pixels; }

uint64_t PixelLimit(uint64_t limit) { return threadPixelLimit != 0 ? std::min(limit, threadPixelLimit) : limit; }

void CheckPictureSize(uint64_t width, uint64_t height, const char *what) {
  if (width == 0 || height == 0)
    Fail(PXCODEC_ERROR_MALFORMED, std::string(what) + " has no pixels");
  if (width > kMaxDimension || height > kMaxDimension || width * height > PixelLimit(kMaxPixels))
    Fail(PXCODEC_ERROR_LIMIT, std::string(what) + " of " + std::to_string(width) + "x" +
                                  std::to_string(height) + " pixels is larger than the limit");
}

} // namespace pxcodec
