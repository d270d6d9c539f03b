// The limits every decoder applies before it allocates, and the one rule for the size of picture a
// file is too small to believe. Each format's own limits (chunk sizes, the metafile player's picture)
// are named constants beside its code; pxcodec/README.md lists them all.
#pragma once

#include "CodecSettings.h"
#include "pxcodec.h"

#include <cstdint>

namespace pxcodec {

inline constexpr uint32_t kMaxDimension = 1u << 20;            // pixels a side
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 30;      // pixels in all
inline constexpr uint64_t kMaxBitmapFileBytes = 0xFFFFFFFFull; // a BMP's size field is 32 bits

struct PictureLimits {
  uint64_t maxSide;   // pixels a side
  uint64_t maxPixels; // pixels in all, before the caller's limit
};

// What every decoded picture is held to; the metafile player holds its pictures to lower limits.
inline constexpr PictureLimits kPictureLimits{kMaxDimension, kMaxPixels};

// Fails as malformed for an empty picture, and with PXCODEC_ERROR_LIMIT unless a width x height
// picture is within the limits, the caller's among them; what names the picture in the message.
void CheckPictureSize(uint64_t width, uint64_t height, const CodecSettings &settings, const char *what,
                      const PictureLimits &limits = kPictureLimits);

// Fails with PXCODEC_ERROR_LIMIT when a buffer of bytes, or several that one conversion holds at
// once, would take more than the caller's memory limit; checked before they are allocated. What
// names the buffer in the message ("the JPEG picture's coefficients").
void CheckMemory(uint64_t bytes, const CodecSettings &settings, const char *what);

// How much picture a file's data can back. A format's codes describe at most so many units (pixels,
// or bytes of samples) with each byte of data, so a picture of n units needs n / unitsPerByte bytes;
// pictures up to the unchecked size pass whatever their data, since they take little memory. A file
// that declares more fails before anything is allocated for it, with one of two statuses:
// - PXCODEC_ERROR_TRUNCATED where the ratio is what the codes can do at best: the data is not there;
// - PXCODEC_ERROR_LIMIT where the codes could describe more (runs that skip pixels, records that draw
//   anywhere) but no real picture comes near: the file is refused as a bomb, not as broken.
struct PlausibleDensity {
  uint64_t unitsPerByte;
  uint64_t uncheckedUnits;
  PxCodecStatus failure;
};

constexpr bool IsPlausibleSize(uint64_t units, uint64_t dataBytes, const PlausibleDensity &density) {
  return units <= density.uncheckedUnits || units / density.unitsPerByte <= dataBytes;
}

} // namespace pxcodec
