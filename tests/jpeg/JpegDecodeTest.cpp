// Decoding the pictures kept in tests/data/jpeg: the main kinds of JPEG against Qt or a lossless
// reference, resolution, and failures that must leave an existing output as it was.
#include "BitmapReader.h"
#include "JpegTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <filesystem>

namespace {

using pxcodec::PixelLayout;

struct Expectation {
  const char *file;
  PixelLayout layout;
  const char *reference; // compared with Qt's upright decoding of this file (a JPEG) or as it is (a PNG)
  double minimumPsnr;
};

bool HasGreyRamp(const pxcodec::PictureFormat &format) {
  if (format.palette.size() != 256)
    return false;
  for (size_t level = 0; level < 256; ++level) {
    auto grey = static_cast<uint8_t>(level);
    if (!(format.palette[level] == pxcodec::Rgba{grey, grey, grey, 255}))
      return false;
  }
  return true;
}

size_t Find(const std::string &bytes, const std::string &what) {
  size_t at = bytes.find(what);
  if (at == std::string::npos)
    throw std::runtime_error("test picture without the expected marker");
  return at;
}

TEST(JpegDecode, MainKindsLookAsOtherDecodersShowThem) {
  const Expectation expectations[] = {
      {"hopper.jpg", PixelLayout::Rgb24, "hopper.jpg", 45},                          // baseline 4:2:0
      {"video-001.q50.420.progressive.jpeg", PixelLayout::Rgb24, "video-001.q50.420.progressive.jpeg", 45},
      {"hopper_gray.jpg", PixelLayout::Indexed8, "hopper_gray.jpg", 45},
      {"video-001.cmyk.jpeg", PixelLayout::Rgb24, "video-001.cmyk.jpeg", 45},       // Adobe CMYK, inverted inks
      // The CMYK file was made from this PNG through a colour profile, so the two agree only loosely
      // (15 dB), yet far better than the negative that reading the inks the other way gives (2 dB).
      {"video-001.cmyk.jpeg", PixelLayout::Rgb24, "video-001.png", 12},
      {"hopper_orientation_6.jpg", PixelLayout::Rgb24, "hopper_orientation_6.jpg", 45}, // to be turned clockwise
  };
  TemporaryFolder folder;
  for (const Expectation &expected : expectations) {
    SCOPED_TRACE(expected.file);
    const std::string bitmap = folder / "out.bmp";
    CodecResult result = DecodeJpeg(JpegTestFile(expected.file), bitmap);
    ASSERT_EQ(result.status, 0) << result.message;
    pxcodec::BitmapReader reader(bitmap.c_str(), {});
    EXPECT_EQ(reader.format().layout, expected.layout);
    if (expected.layout == PixelLayout::Indexed8) {
      EXPECT_TRUE(HasGreyRamp(reader.format()));
    }
    std::string reference = JpegTestFile(expected.reference);
    TestPicture wanted = reference.ends_with(".png") ? LoadWithQt(reference) : LoadUprightWithQt(reference);
    TestPicture decoded = LoadWithQt(bitmap);
    EXPECT_GE(Psnr(decoded, wanted), expected.minimumPsnr) << FirstDifference(decoded, wanted);
  }
}

TEST(JpegDecode, CarriesTheResolutionIntoTheBitmap) {
  struct Case {
    const char *what;
    std::string jpeg;
    uint32_t pixelsPerMetreX, pixelsPerMetreY;
  };
  const std::string centimetres = ReadFile(JpegTestFile("jfif_unit_cm.jpg")); // 1 by 2 dots per cm
  std::string aspectOnly = ReadFile(JpegTestFile("hopper.jpg"));
  aspectOnly[Find(aspectOnly, "JFIF") + 7] = 0; // density unit 0: the densities give only the aspect ratio
  const Case cases[] = {
      {"96 dots per inch", ReadFile(JpegTestFile("hopper.jpg")), 3780, 3780},
      {"dots per cm", centimetres, 100, 200},
      {"dots per cm, transposed", WithApp1Segment(centimetres, ExifPayload(6, true)), 200, 100},
      {"no resolution", aspectOnly, 0, 0},
  };
  TemporaryFolder folder;
  for (const Case &test : cases) {
    SCOPED_TRACE(test.what);
    WriteFile(folder / "in.jpg", test.jpeg);
    ASSERT_EQ(DecodeJpeg(folder / "in.jpg", folder / "out.bmp").status, 0);
    pxcodec::BitmapReader reader((folder / "out.bmp").c_str(), {});
    EXPECT_EQ(reader.format().pixelsPerMetreX, test.pixelsPerMetreX);
    EXPECT_EQ(reader.format().pixelsPerMetreY, test.pixelsPerMetreY);
  }
}

// A baseline or progressive arithmetic-coded file with its frame header saying another size.
std::string WithDeclaredSize(std::string jpeg, uint16_t width, uint16_t height) {
  size_t frame = jpeg.find("\xFF\xCA") != std::string::npos ? Find(jpeg, "\xFF\xCA") : Find(jpeg, "\xFF\xC0");
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height & 0xFF);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// A grey picture, arithmetic-coded, which can hold a flat one in almost nothing; libjpeg holds a
// progressive picture whole. A picture that is not flat is noise, which takes many bytes.
std::string ArithmeticJpeg(bool progressive, JDIMENSION width, JDIMENSION height, bool flat = true) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *bytes = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  info.arith_code = TRUE;
  if (progressive)
    jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(width, 128);
  while (info.next_scanline < info.image_height) {
    if (!flat)
      for (JDIMENSION x = 0; x < width; ++x)
        row[x] = static_cast<JSAMPLE>((x * 7919 + info.next_scanline * 104729) >> 3);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<char *>(bytes), size);
  std::free(bytes);
  return jpeg;
}

// Beyond the size up to which any file may declare any picture, and in one scan, which libjpeg decodes
// without holding the picture.
TEST(JpegDecode, ALargeFlatArithmeticCodedPictureInAFewBytesDecodes) {
  TemporaryFolder folder;
  std::string jpeg = ArithmeticJpeg(false, 5000, 4000);
  ASSERT_LT(jpeg.size(), 1000u);
  WriteFile(folder / "flat.jpg", jpeg);
  ASSERT_EQ(DecodeJpeg(folder / "flat.jpg", folder / "flat.bmp").status, 0);
  TestPicture flat = LoadWithQt(folder / "flat.bmp");
  ASSERT_EQ(flat.width, 5000);
  ASSERT_EQ(flat.height, 4000);
  EXPECT_EQ(flat.at(4999, 3999), flat.at(0, 0));
}

// A progressive picture is held whole as coefficients, two bytes a sample, which the caller's memory
// limit bounds before libjpeg allocates them.
TEST(JpegDecode, AProgressivePictureNeedsItsCoefficientsWithinTheMemoryLimit) {
  TemporaryFolder folder;
  WriteFile(folder / "in.jpg", ArithmeticJpeg(true, 1024, 1024, false));
  PxCodecSetMemoryLimit(1 << 20);
  CodecResult refused = DecodeJpeg(folder / "in.jpg", folder / "out.bmp");
  PxCodecSetMemoryLimit(0);
  EXPECT_EQ(refused.status, PXCODEC_ERROR_LIMIT);
  EXPECT_EQ(refused.message, "the JPEG picture's coefficients would take 2 MiB, more than the memory limit of 1 MiB");
  EXPECT_FALSE(std::filesystem::exists(folder / "out.bmp"));
  EXPECT_EQ(DecodeJpeg(folder / "in.jpg", folder / "out.bmp").status, 0);
}

TEST(JpegDecode, FailsCleanlyAndLeavesTheOutputAsItWas) {
  struct Case {
    const char *what;
    std::string jpeg;
    int status;
    const char *message; // the message's beginning
  };
  const std::string hopper = ReadFile(JpegTestFile("hopper.jpg"));
  const size_t scan = Find(hopper, "\xFF\xDA");
  std::string markerInScan = hopper;
  markerInScan.replace(scan + (hopper.size() - scan) / 2, 2, "\xFF\xC4");
  const std::string arithmetic = ArithmeticJpeg(false, 256, 256, false);
  std::string lossless = hopper;
  lossless[Find(hopper, "\xFF\xC0") + 1] = '\xC3';
  // A first scan, then zeros up to 16 KB: libjpeg used to take 2 GiB for the coefficients before it
  // found the data missing.
  std::string progressiveBomb = WithDeclaredSize(ArithmeticJpeg(true, 16, 16), 32768, 32768);
  progressiveBomb.resize(16384, '\0');
  const Case cases[] = {
      {"a progressive file cut short", ReadFile(JpegTestFile("truncated_jpeg.jpg")), PXCODEC_ERROR_TRUNCATED,
       "truncated JPEG data"},
      {"a baseline file cut in its scan", hopper.substr(0, scan + (hopper.size() - scan) / 2), PXCODEC_ERROR_TRUNCATED,
       "truncated JPEG data"},
      {"a file cut in its header", hopper.substr(0, scan - 40), PXCODEC_ERROR_TRUNCATED, "truncated JPEG data"},
      {"an arithmetic-coded file cut in its scan", arithmetic.substr(0, arithmetic.size() / 2), PXCODEC_ERROR_TRUNCATED,
       "truncated JPEG data"},
      {"a marker inside the entropy data", markerInScan, PXCODEC_ERROR_MALFORMED, "corrupt JPEG data"},
      {"12-bit samples", ReadFile(JpegTestFile("monkey12.jpg")), PXCODEC_ERROR_UNSUPPORTED,
       "12-bit JPEG is not supported"},
      {"a lossless frame", lossless, PXCODEC_ERROR_UNSUPPORTED, "lossless JPEG is not supported"},
      {"a PNG file", ReadFile(JpegTestFile("video-001.png")), PXCODEC_ERROR_FORMAT, "not a JPEG file"},
      {"an empty file", "", PXCODEC_ERROR_FORMAT, "not a JPEG file"},
      {"a size past the pixel limit", WithDeclaredSize(hopper, 60000, 60000), PXCODEC_ERROR_LIMIT, "the JPEG picture"},
      {"a size the file is far too small for", WithDeclaredSize(hopper, 20000, 20000), PXCODEC_ERROR_TRUNCATED,
       "truncated JPEG data"},
      {"an arithmetic-coded size the file is far too small for", WithDeclaredSize(ArithmeticJpeg(true, 16, 16), 20000, 20000),
       PXCODEC_ERROR_TRUNCATED, "truncated JPEG data"},
      {"a progressive arithmetic-coded gigapixel in 16 KB", progressiveBomb, PXCODEC_ERROR_TRUNCATED,
       "truncated JPEG data"},
  };
  const std::string previous = "the previous output";
  for (const Case &test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    WriteFile(folder / "in.jpg", test.jpeg);
    WriteFile(folder / "out.bmp", previous);
    CodecResult result = DecodeJpeg(folder / "in.jpg", folder / "out.bmp");
    EXPECT_EQ(result.status, test.status);
    EXPECT_TRUE(result.message.starts_with(test.message)) << result.message;
    EXPECT_EQ(ReadFile(folder / "out.bmp"), previous);
    EXPECT_EQ(ReadFile(folder / "in.jpg"), test.jpeg);
    auto entries = std::filesystem::directory_iterator(folder.name());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 2) << "a temporary file was left behind";
  }
}

} // namespace
