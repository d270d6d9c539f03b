#include "JpegSettings.h"

#include "CodecError.h"

#include <string>

namespace pxcodec {
void CheckJpegSize(const JpegPicture &picture) {
  if (picture.width > JPEG_MAX_DIMENSION || picture.height > JPEG_MAX_DIMENSION)
    Fail(PXCODEC_ERROR_LIMIT, "a JPEG picture is at most " + std::to_string(JPEG_MAX_DIMENSION) +
                                  " pixels wide and high; this one is " + std::to_string(picture.width) + " by " +
                                  std::to_string(picture.height));
}

} // namespace pxcodec
