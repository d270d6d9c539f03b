#include "WmfLimits.h"

#include "CodecError.h"
#include "Picture.h"
#include "WmfFormat.h"

#include <string>

namespace pxcodec {

void CheckPlayablePicture(int64_t width, int64_t height, uint32_t maxSide, const CodecSettings &settings,
                          const char *what) {
  if (width <= 0 || height <= 0)
    Fail(PXCODEC_ERROR_MALFORMED, std::string(what) + " has no pixels");
  if (width > maxSide || height > maxSide || uint64_t(width) * uint64_t(height) > settings.pixelsAllowed(kMaxPlayedPixels))
    Fail(PXCODEC_ERROR_LIMIT, std::string(what) + " of " + std::to_string(width) + "x" + std::to_string(height) +
                                  " pixels is larger than the limit");
}

} // namespace pxcodec
