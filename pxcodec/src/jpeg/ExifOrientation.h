// The EXIF orientation of a photo: how the stored picture must be turned to be shown upright.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxcodec {

// The turn that shows a picture upright, as up to three steps in this order: transpose (the stored
// rows become columns), mirror left to right, flip top to bottom. EXIF's eight orientations are the
// eight combinations.
struct Orientation {
  bool transposes = false;
  bool mirrors = false;
  bool flips = false;
  bool operator==(const Orientation &) const = default;
};

// The orientation tag of the first image directory in an APP1 segment's payload ("Exif", two zero
// bytes, then a TIFF structure in either byte order): 1 to 8, or 0 when the segment is not EXIF,
// holds no such tag or is malformed.
uint16_t ReadExifOrientation(const uint8_t *segment, size_t size);

// The turn for an EXIF orientation value; values outside 1 to 8 leave the picture as stored.
Orientation OrientationFromExif(uint16_t value);

} // namespace pxcodec
