#include "JpegBitmapRows.h"

#include "PixelRows.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr uint32_t kMaxDotsPerInch = 0xFFFF;

bool HasGreyPalette(const PictureFormat &format) {
  return format.layout == PixelLayout::Indexed8 &&
         std::all_of(format.palette.begin(), format.palette.end(),
                     [](const Rgba &colour) { return colour.r == colour.g && colour.g == colour.b; });
}

uint16_t DotsPerInch(uint32_t pixelsPerMetre) {
  auto dots = static_cast<uint32_t>(pixelsPerMetre * kMetresPerInch + 0.5);
  return static_cast<uint16_t>(std::min(dots, kMaxDotsPerInch));
}

JpegPicture DescribeForJpeg(const PictureFormat &format) {
  JpegPicture picture;
  picture.width = format.width;
  picture.height = format.height;
  if (HasGreyPalette(format)) {
    picture.rowColours = JCS_GRAYSCALE;
    picture.rowComponents = 1;
  } else if (format.layout == PixelLayout::Rgba32) {
    picture.rowColours = JCS_EXT_RGBX;
    picture.rowComponents = 4;
  }
  picture.dotsPerInchX = DotsPerInch(format.pixelsPerMetreX);
  picture.dotsPerInchY = DotsPerInch(format.pixelsPerMetreY);
  return picture;
}

} // namespace

JpegBitmapRows::JpegBitmapRows(BitmapReader &bitmap) : bitmap_(bitmap), picture_(DescribeForJpeg(bitmap.format())) {
  const PictureFormat &format = bitmap.format();
  std::copy_n(format.palette.begin(), std::min(format.palette.size(), palette_.size()), palette_.begin());
  if (format.layout == PixelLayout::Indexed8)
    indexes_.resize(format.width);
}

void JpegBitmapRows::read(uint8_t *row) {
  switch (bitmap_.format().layout) {
  case PixelLayout::Indexed8:
    bitmap_.readRow(indexes_.data());
    expand(row);
    break;
  case PixelLayout::Rgba32:
    bitmap_.readRow(row);
    composeOverWhite(row);
    break;
  case PixelLayout::Rgb24:
    bitmap_.readRow(row);
    break;
  }
}

void JpegBitmapRows::expand(uint8_t *row) const {
  if (picture_.rowComponents == 1)
    ExpandIndices<kGreyBytes>(indexes_.data(), palette_.data(), row, indexes_.size());
  else
    ExpandIndices<kRgbBytes>(indexes_.data(), palette_.data(), row, indexes_.size());
}

// c * a / 255 + 255 * (255 - a) / 255, rounded, for each colour c of a pixel with alpha a.
void JpegBitmapRows::composeOverWhite(uint8_t *row) const {
  for (uint32_t x = 0; x < picture_.width; ++x, row += 4) {
    unsigned alpha = row[3];
    for (int channel = 0; channel < 3; ++channel)
      row[channel] = static_cast<uint8_t>((row[channel] * alpha + 255 * (255 - alpha) + 127) / 255);
  }
}

} // namespace pxcodec
