// Pixels turned from the colours a source declared into sRGB with lcms2, relative colorimetric with
// black-point compensation: for destinations that cannot carry a colour profile, and for CMYK
// pictures, which no destination holds. The source's colours come from an ICC profile, or from a PNG's
// gamma and chromaticities.
#pragma once

#include "Picture.h"
#include "PictureMetadata.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pxcodec {

enum class ConversionPixels : uint8_t {
  Rgb,          // red, green, blue
  Rgba,         // red, green, blue, alpha (copied)
  Bgr,          // blue, green, red, as bitmap files store them
  Bgra,         // blue, green, red, alpha (copied)
  Grey,         // one byte
  Cmyk,         // the inks
  InvertedCmyk, // 255 minus the inks, as Adobe's programs store them
};

class SrgbConversion {
public:
  // The conversion of pixels in the given form from the colours the metadata declares; none when it
  // declares none that differ from sRGB (no profile, an sRGB chunk, or a profile that converts as
  // sRGB does), or a profile that lcms2 cannot use or whose colour space is not the pixels'.
  static std::optional<SrgbConversion> From(const PictureMetadata &metadata, ConversionPixels from,
                                            ConversionPixels to);

  // Converts count pixels; from and to may be the same row when both forms have the same size.
  void convert(const uint8_t *from, uint8_t *to, uint32_t count) const;

private:
  struct Transform;
  explicit SrgbConversion(std::shared_ptr<Transform> transform) : transform_(std::move(transform)) {}
  std::shared_ptr<Transform> transform_;
};

// Whether the metadata declares colours other than sRGB: a profile, or a PNG's gamma without an sRGB
// chunk, unless gamma and chromaticities are sRGB's in all but name.
bool DeclaresOtherColours(const PictureMetadata &metadata);

// Moves a picture into sRGB and drops the colour metadata that described it: a palette is converted at
// once; otherwise the conversion its rows need is returned, for rows in bitmap files' blue-first order
// or in red-first order.
enum class RowOrder : uint8_t { RedFirst, BlueFirst };
std::optional<SrgbConversion> MoveIntoSrgb(PictureFormat &format, RowOrder order);

} // namespace pxcodec
