#include "SrgbConversion.h"

#include "CodecError.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pxcodec {
namespace {

constexpr double kPngGammaUnit = 100000.0;
constexpr double kPngChromaticityUnit = 100000.0;

cmsUInt32Number FormatterOf(ConversionPixels pixels) {
  switch (pixels) {
  case ConversionPixels::Rgb: return TYPE_RGB_8;
  case ConversionPixels::Rgba: return TYPE_RGBA_8;
  case ConversionPixels::Bgr: return TYPE_BGR_8;
  case ConversionPixels::Bgra: return TYPE_BGRA_8;
  case ConversionPixels::Grey: return TYPE_GRAY_8;
  case ConversionPixels::Cmyk: return TYPE_CMYK_8;
  case ConversionPixels::InvertedCmyk: return TYPE_CMYK_8_REV;
  }
  return TYPE_RGB_8;
}

cmsColorSpaceSignature ColourSpaceOf(ConversionPixels pixels) {
  switch (pixels) {
  case ConversionPixels::Grey: return cmsSigGrayData;
  case ConversionPixels::Cmyk:
  case ConversionPixels::InvertedCmyk: return cmsSigCmykData;
  default: return cmsSigRgbData;
  }
}

uint32_t BigEndianWord(const std::vector<uint8_t> &bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// A profile for a PNG's gamma (the exponent that encoded the samples) and chromaticities; sRGB's
// primaries and white where the file gives none. Null when the values make no profile.
cmsHPROFILE ProfileOfGamma(const PictureMetadata &metadata, ConversionPixels pixels) {
  const PngChunkCopy *gama = metadata.pngChunk("gAMA");
  if (gama == nullptr || gama->data.size() != 4 || BigEndianWord(gama->data, 0) == 0)
    return nullptr;
  cmsToneCurve *curve = cmsBuildGamma(nullptr, kPngGammaUnit / BigEndianWord(gama->data, 0));
  if (curve == nullptr)
    return nullptr;
  cmsHPROFILE profile = nullptr;
  if (pixels == ConversionPixels::Grey) {
    profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  } else {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    const PngChunkCopy *chrm = metadata.pngChunk("cHRM");
    if (chrm != nullptr && chrm->data.size() == 32) {
      auto value = [&](int i) { return BigEndianWord(chrm->data, 4 * i) / kPngChromaticityUnit; };
      white = {value(0), value(1), 1.0};
      primaries = {{value(2), value(3), 1.0}, {value(4), value(5), 1.0}, {value(6), value(7), 1.0}};
    }
    cmsToneCurve *curves[3] = {curve, curve, curve};
    profile = cmsCreateRGBProfile(&white, &primaries, curves);
  }
  cmsFreeToneCurve(curve);
  return profile;
}

cmsHPROFILE SourceProfile(const PictureMetadata &metadata, ConversionPixels pixels) {
  if (!metadata.iccProfile.empty())
    return cmsOpenProfileFromMem(metadata.iccProfile.data(), static_cast<cmsUInt32Number>(metadata.iccProfile.size()));
  return ProfileOfGamma(metadata, pixels);
}

// Whether an RGB profile gives every colour of a 16-level cube as sRGB does, within a step of rounding:
// such a profile (an sRGB one by any name and maker) needs no conversion.
bool ConvertsLikeSrgb(cmsHPROFILE source, cmsHPROFILE srgb) {
  constexpr int kLevels = 16, kStep = 17;
  cmsHTRANSFORM probe = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                           cmsFLAGS_BLACKPOINTCOMPENSATION);
  if (probe == nullptr)
    return false;
  std::vector<uint8_t> colours, converted(3 * kLevels * kLevels * kLevels);
  for (int r = 0; r < kLevels; ++r)
    for (int g = 0; g < kLevels; ++g)
      for (int b = 0; b < kLevels; ++b)
        colours.insert(colours.end(), {uint8_t(r * kStep), uint8_t(g * kStep), uint8_t(b * kStep)});
  cmsDoTransform(probe, colours.data(), converted.data(), kLevels * kLevels * kLevels);
  cmsDeleteTransform(probe);
  return std::equal(colours.begin(), colours.end(), converted.begin(),
                    [](uint8_t a, uint8_t b) { return std::abs(int{a} - int{b}) <= 1; });
}

} // namespace

struct SrgbConversion::Transform {
  explicit Transform(cmsHTRANSFORM made) : handle(made) {}
  ~Transform() { cmsDeleteTransform(handle); }
  Transform(const Transform &) = delete;
  Transform &operator=(const Transform &) = delete;
  cmsHTRANSFORM handle;
};

// A gamma of about 1/2.2 with sRGB's primaries (or none given) is how many programs label sRGB.
bool IsSrgbByGamma(const PictureMetadata &metadata) {
  constexpr uint32_t kSrgbLike[] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
  constexpr uint32_t kGammaSlack = 1000, kChromaticitySlack = 1000;
  const PngChunkCopy *gama = metadata.pngChunk("gAMA");
  if (gama == nullptr || gama->data.size() != 4)
    return false;
  uint32_t gamma = BigEndianWord(gama->data, 0);
  if (gamma + kGammaSlack < 45455 || gamma > 45455 + kGammaSlack)
    return false;
  const PngChunkCopy *chrm = metadata.pngChunk("cHRM");
  if (chrm == nullptr)
    return true;
  if (chrm->data.size() != 32)
    return false;
  for (int i = 0; i < 8; ++i) {
    uint32_t value = BigEndianWord(chrm->data, 4 * i);
    if (value + kChromaticitySlack < kSrgbLike[i] || value > kSrgbLike[i] + kChromaticitySlack)
      return false;
  }
  return true;
}

bool DeclaresOtherColours(const PictureMetadata &metadata) {
  if (!metadata.iccProfile.empty())
    return true;
  return metadata.pngChunk("sRGB") == nullptr && metadata.pngChunk("gAMA") != nullptr && !IsSrgbByGamma(metadata);
}

std::optional<SrgbConversion> SrgbConversion::From(const PictureMetadata &metadata, ConversionPixels from,
                                                   ConversionPixels to) {
  if (!DeclaresOtherColours(metadata))
    return std::nullopt;
  cmsHPROFILE source = SourceProfile(metadata, from);
  if (source == nullptr)
    return std::nullopt;
  cmsHTRANSFORM transform = nullptr;
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  bool rgb = cmsGetColorSpace(source) == cmsSigRgbData;
  if (srgb != nullptr && cmsGetColorSpace(source) == ColourSpaceOf(from) && !(rgb && ConvertsLikeSrgb(source, srgb))) {
    cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION | (from == ConversionPixels::Rgba || from == ConversionPixels::Bgra ? cmsFLAGS_COPY_ALPHA : 0);
    transform = cmsCreateTransform(source, FormatterOf(from), srgb, FormatterOf(to), INTENT_RELATIVE_COLORIMETRIC, flags);
  }
  if (srgb != nullptr)
    cmsCloseProfile(srgb);
  cmsCloseProfile(source);
  if (transform == nullptr)
    return std::nullopt;
  return SrgbConversion(std::make_shared<Transform>(transform));
}

void SrgbConversion::convert(const uint8_t *from, uint8_t *to, uint32_t count) const {
  cmsDoTransform(transform_->handle, from, to, count);
}

std::optional<SrgbConversion> MoveIntoSrgb(PictureFormat &format, RowOrder order) {
  std::optional<SrgbConversion> rows;
  if (format.layout == PixelLayout::Indexed8) {
    ConversionPixels from = format.metadata.profileIsGrey() ? ConversionPixels::Grey : ConversionPixels::Rgb;
    if (std::optional<SrgbConversion> conversion = SrgbConversion::From(format.metadata, from, ConversionPixels::Rgb))
      for (Rgba &colour : format.palette) {
        uint8_t from[3] = {colour.r, colour.g, colour.b}, to[3];
        conversion->convert(from, to, 1);
        colour = Rgba{to[0], to[1], to[2], colour.a};
      }
  } else {
    bool alpha = format.layout == PixelLayout::Rgba32, blueFirst = order == RowOrder::BlueFirst;
    ConversionPixels pixels = blueFirst ? (alpha ? ConversionPixels::Bgra : ConversionPixels::Bgr)
                                        : (alpha ? ConversionPixels::Rgba : ConversionPixels::Rgb);
    rows = SrgbConversion::From(format.metadata, pixels, pixels);
  }
  format.metadata.iccProfile.clear();
  std::erase_if(format.metadata.pngChunks, [](const PngChunkCopy &chunk) {
    return chunk.is("sRGB") || chunk.is("gAMA") || chunk.is("cHRM");
  });
  return rows;
}

} // namespace pxcodec
