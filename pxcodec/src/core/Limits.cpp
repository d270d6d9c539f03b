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

} // namespace pxcodec
