// JPEG to bitmap: libjpeg decodes, the rows stream into the bitmap turned upright by the EXIF
// orientation; grey pictures become 8-bit bitmaps with a grey palette, all others 24-bit ones.
#include "JpegToBitmap.h"
#include "Exif.h"
#include "ExifOrientation.h"
#include "InputFile.h"
#include "JpegDecompression.h"
#include "JpegMetadataMarkers.h"
#include "JpegUprightWriter.h"
#include "Limits.h"
#include "Picture.h"
#include "SrgbConversion.h"

#include <algorithm>
#include <optional>
#include <string>

namespace pxcodec {
namespace {

// A Huffman-coded JPEG spends at least one bit on every 8x8 block it stores, so a file of n bytes
// cannot hold much more than 512 n pixels; subsampled components and missing scans may stretch that
// a little. A larger declared size means the data is not there, and is refused before libjpeg
// allocates for it. Arithmetic coding can store a flat picture in next to nothing (a flat picture of
// 64 megapixels in 215 bytes), so it is bounded only where libjpeg holds the whole picture's
// coefficients, in files of several scans, and there beyond a modest size as a Huffman-coded one is:
// a photo worth keeping whole takes far more than a bit a block, and a flat picture of several scans
// is a file made to cost memory. Such a file is called truncated as a Huffman-coded one is.
constexpr PlausibleDensity kHuffmanDensity{4096, 0, PXCODEC_ERROR_TRUNCATED};
constexpr PlausibleDensity kArithmeticDensity{4096, 16 << 20, PXCODEC_ERROR_TRUNCATED};

constexpr unsigned kDotsPerInch = 1;
constexpr unsigned kDotsPerCentimetre = 2;

enum class DecodedColours { Grey, Colour, Cmyk };

void CheckDeclaredSize(jpeg_decompress_struct &info, uint64_t fileBytes, const CodecSettings &settings) {
  CheckPictureSize(info.image_width, info.image_height, settings, "the JPEG picture");
  uint64_t pixels = uint64_t{info.image_width} * info.image_height;
  const PlausibleDensity &density = info.arith_code ? kArithmeticDensity : kHuffmanDensity;
  bool checked = !info.arith_code || jpeg_has_multiple_scans(&info);
  if (checked && !IsPlausibleSize(pixels, fileBytes, density))
    Fail(density.failure, "truncated JPEG data");
}

// A file of several scans (progressive ones) is decoded whole: libjpeg keeps every component's DCT
// coefficients, two bytes a sample, in blocks padded to whole MCUs.
uint64_t CoefficientBytes(jpeg_decompress_struct &info) {
  if (!jpeg_has_multiple_scans(&info))
    return 0;
  auto roundUp = [](uint64_t value, uint64_t step) { return (value + step - 1) / step * step; };
  uint64_t bytes = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info &component = info.comp_info[c];
    bytes += roundUp(component.width_in_blocks, uint64_t(component.h_samp_factor)) *
             roundUp(component.height_in_blocks, uint64_t(component.v_samp_factor)) * sizeof(JBLOCK);
  }
  return bytes;
}

// Asks libjpeg for rows in the bitmap file's own order where it can produce them.
DecodedColours ChooseOutputColours(jpeg_decompress_struct &info) {
  switch (info.jpeg_color_space) {
  case JCS_GRAYSCALE:
    info.out_color_space = JCS_GRAYSCALE;
    return DecodedColours::Grey;
  case JCS_YCbCr:
  case JCS_RGB:
    info.out_color_space = JCS_EXT_BGR;
    return DecodedColours::Colour;
  case JCS_CMYK:
  case JCS_YCCK:
    // libjpeg turns YCCK into CMYK but neither into RGB.
    info.out_color_space = JCS_CMYK;
    return DecodedColours::Cmyk;
  default:
    Fail(PXCODEC_ERROR_UNSUPPORTED,
         "JPEG with " + std::to_string(info.num_components) + " colour components is not supported");
  }
}

// The first orientation found in the APP1 segments, 0 when none has one.
uint16_t FindExifOrientation(const jpeg_decompress_struct &info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next)
    if (uint16_t value = ReadExifOrientation(marker->data, marker->data_length); value != 0)
      return value;
  return 0;
}

uint32_t PixelsPerMetre(unsigned density, unsigned unit) {
  if (unit == kDotsPerInch)
    return (density * 10000 + 127) / 254;
  if (unit == kDotsPerCentimetre)
    return density * 100;
  return 0;
}

PictureFormat UprightFormat(const jpeg_decompress_struct &info, DecodedColours colours, Orientation orientation) {
  PictureFormat format;
  format.width = orientation.transposes ? info.image_height : info.image_width;
  format.height = orientation.transposes ? info.image_width : info.image_height;
  if (colours == DecodedColours::Grey) {
    format.layout = PixelLayout::Indexed8;
    for (int level = 0; level < 256; ++level) {
      auto grey = static_cast<uint8_t>(level);
      format.palette.push_back(Rgba{grey, grey, grey, 255});
    }
  }
  ReadJpegMetadataMarkers(info, format.metadata);
  // The resolution of the JFIF header, or else EXIF's.
  uint32_t x = info.saw_JFIF_marker ? PixelsPerMetre(info.X_density, info.density_unit) : 0;
  uint32_t y = info.saw_JFIF_marker ? PixelsPerMetre(info.Y_density, info.density_unit) : 0;
  std::optional<ExifResolution> exif = ExifResolutionOf(format.metadata.exif.data(), format.metadata.exif.size());
  if ((x == 0 || y == 0) && exif) {
    x = exif->pixelsPerMetreX;
    y = exif->pixelsPerMetreY;
  }
  format.pixelsPerMetreX = orientation.transposes ? y : x;
  format.pixelsPerMetreY = orientation.transposes ? x : y;
  format.metadata.markUpright(format.width, format.height);
  return format;
}

uint8_t ScaleByBlack(uint8_t colour, uint8_t white) {
  unsigned product = unsigned{colour} * white + 128;
  return static_cast<uint8_t>((product + (product >> 8)) >> 8);
}

// Turns CMYK into blue, green, red. Adobe's programs store the inks inverted (255 = no ink), which is
// the amount of light each lets through; other CMYK files store the inks themselves.
void CmykToBgr(const uint8_t *cmyk, uint8_t *bgr, uint32_t width, bool invertedInks) {
  uint8_t flip = invertedInks ? 0 : 255;
  for (uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    uint8_t white = cmyk[3] ^ flip;
    bgr[0] = ScaleByBlack(cmyk[2] ^ flip, white);
    bgr[1] = ScaleByBlack(cmyk[1] ^ flip, white);
    bgr[2] = ScaleByBlack(cmyk[0] ^ flip, white);
  }
}

// The conversion of a CMYK picture through its profile, as colour-managed programs show it; none
// without a usable CMYK profile.
std::optional<SrgbConversion> CmykConversion(JpegDecompression &jpeg) {
  PictureMetadata source;
  source.iccProfile = jpeg.readIccProfile();
  return SrgbConversion::From(source, jpeg.info().saw_Adobe_marker ? ConversionPixels::InvertedCmyk : ConversionPixels::Cmyk,
                              ConversionPixels::Bgr);
}

void DecodeRows(JpegDecompression &jpeg, JpegUprightWriter &upright, DecodedColours colours) {
  const jpeg_decompress_struct &info = jpeg.info();
  constexpr uint32_t kStripRows = JpegUprightWriter::kStripRows;
  bool cmyk = colours == DecodedColours::Cmyk;
  size_t cmykRowBytes = size_t{info.output_width} * 4;
  std::vector<uint8_t> cmykRows(cmyk ? kStripRows * cmykRowBytes : 0);
  std::optional<SrgbConversion> managed = cmyk ? CmykConversion(jpeg) : std::nullopt;
  JSAMPROW rows[kStripRows];
  for (uint32_t y = 0; y < info.output_height;) {
    uint32_t wanted = std::min(kStripRows, info.output_height - y);
    for (uint32_t i = 0; i < wanted; ++i)
      rows[i] = cmyk ? cmykRows.data() + i * cmykRowBytes : upright.storedRow(y + i);
    uint32_t got = jpeg.readRows(rows, wanted);
    if (cmyk) {
      for (uint32_t i = 0; i < got; ++i) {
        if (managed)
          managed->convert(rows[i], upright.storedRow(y + i), info.output_width);
        else
          CmykToBgr(rows[i], upright.storedRow(y + i), info.output_width, info.saw_Adobe_marker);
      }
    }
    upright.rowsStored(y, got);
    y += got;
  }
}

} // namespace

void DecodeJpegToBitmap(ByteSource &input, const BitmapDestination &output, const CodecSettings &settings) {
  JpegDecompression jpeg(input);
  jpeg.readHeader();
  jpeg_decompress_struct &info = jpeg.info();
  CheckDeclaredSize(info, input.size(), settings);
  CheckMemory(CoefficientBytes(info), settings, "the JPEG picture's coefficients");
  jpeg.limitMemory(settings.memoryAllowed());
  DecodedColours colours = ChooseOutputColours(info);
  Orientation orientation = OrientationFromExif(FindExifOrientation(info));
  // The bitmap checks that it can hold the picture before libjpeg reads a progressive file whole.
  PictureFormat format = UprightFormat(info, colours, orientation);
  if (colours != DecodedColours::Cmyk)
    format.metadata.iccProfile = jpeg.readIccProfile();
  BitmapWriter bitmap(output, format, settings.metadata);
  jpeg.start();
  JpegUprightWriter upright(bitmap, orientation, info.output_width, info.output_height, format.bytesPerPixel());
  DecodeRows(jpeg, upright, colours);
  jpeg.finish();
  bitmap.commit();
}

void ConvertJpegToBitmap(const char *input, const char *output, const CodecSettings &settings) {
  InputFile file(input);
  DecodeJpegToBitmap(file, output, settings);
}

} // namespace pxcodec
