#include "WmfLimits.h"

#include "CodecError.h"
#include "Limits.h"
#include "WmfFormat.h"

#include <string>

namespace pxcodec {

void CheckPlayablePicture(int64_t width, int64_t height, uint32_t maxSide, const CodecSettings &settings,
                          const char *what) {
  if (width <= 0 || height <= 0)
    Fail(PXCODEC_ERROR_MALFORMED, std::string(what) + " has no pixels");
  CheckPictureSize(uint64_t(width), uint64_t(height), settings, what, {maxSide, kMaxPlayedPixels});
}

} // namespace pxcodec
