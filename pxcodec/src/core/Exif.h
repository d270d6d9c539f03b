// The few EXIF facts the conversions read and mend, in the TIFF structure EXIF is made of (as a PNG
// eXIf chunk holds it, and a JPEG APP1 segment after "Exif" and two zero bytes), in either byte order
// and within its bounds: a damaged structure gives nothing and is left as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pxcodec {

// The orientation tag of the first image directory: 1 to 8, or 0 when there is none or it is not
// sound. Besides SHORT as the standard has it, the LONG or SLONG some cameras write.
uint16_t ExifOrientationOf(const uint8_t *tiff, size_t size);

struct ExifResolution {
  uint32_t pixelsPerMetreX = 0;
  uint32_t pixelsPerMetreY = 0;
};

// The resolution of the first image directory, in inches or centimetres; none when it is missing,
// zero or of no unit.
std::optional<ExifResolution> ExifResolutionOf(const uint8_t *tiff, size_t size);

// Mends EXIF for pixels already turned upright and written width x height: the orientation becomes 1
// and the pixel dimensions those written, so that no viewer turns the picture a second time.
void MarkExifUpright(std::vector<uint8_t> &tiff, uint32_t width, uint32_t height);

} // namespace pxcodec
