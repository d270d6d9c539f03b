#include "Limits.h"

#include "CodecError.h"

#include <string>

namespace pxcodec {

void CheckPictureSize(uint64_t width, uint64_t height, const CodecSettings &settings, const char *what,
                      const PictureLimits &limits) {
  if (width == 0 || height == 0)
    Fail(PXCODEC_ERROR_MALFORMED, std::string(what) + " has no pixels");
  if (width > limits.maxSide || height > limits.maxSide || width * height > settings.pixelsAllowed(limits.maxPixels))
    Fail(PXCODEC_ERROR_LIMIT, std::string(what) + " of " + std::to_string(width) + "x" +
                                  std::to_string(height) + " pixels is larger than the limit");
}

void CheckMemory(uint64_t bytes, const CodecSettings &settings, const char *what) {
  constexpr uint64_t kMebibyte = 1 << 20;
  uint64_t limit = settings.memoryAllowed();
  if (bytes > limit)
    Fail(PXCODEC_ERROR_LIMIT, std::string(what) + " would take " + std::to_string((bytes + kMebibyte - 1) / kMebibyte) +
                                  " MiB, more than the memory limit of " + std::to_string(limit / kMebibyte) + " MiB");
}

} // namespace pxcodec
