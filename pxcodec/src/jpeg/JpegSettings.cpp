#include "JpegSettings.h"

#include "CodecError.h"

#include <string>

namespace pxcodec {
namespace {

constexpr unsigned char kDotsPerInch = 1;

} // namespace

// In the order libjpeg wants them: the defaults follow the colours, the sampling follows the defaults.
void ConfigureJpeg(jpeg_compress_struct &info, const JpegPicture &picture, int quality) {
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.in_color_space = picture.rowColours;
  info.input_components = picture.rowComponents;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (info.num_components == 3) {
    int lumaSampling = picture.fullChroma ? 1 : 2;
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = lumaSampling;
    for (int component = 1; component < 3; ++component)
      info.comp_info[component].h_samp_factor = info.comp_info[component].v_samp_factor = 1;
  }
  if (picture.dotsPerInchX != 0 && picture.dotsPerInchY != 0) {
    info.density_unit = kDotsPerInch;
    info.X_density = picture.dotsPerInchX;
    info.Y_density = picture.dotsPerInchY;
  }
}

void CheckJpegSize(const JpegPicture &picture) {
  if (picture.width > JPEG_MAX_DIMENSION || picture.height > JPEG_MAX_DIMENSION)
    Fail(PXCODEC_ERROR_LIMIT, "a JPEG picture is at most " + std::to_string(JPEG_MAX_DIMENSION) +
                                  " pixels wide and high; this one is " + std::to_string(picture.width) + " by " +
                                  std::to_string(picture.height));
}

} // namespace pxcodec
