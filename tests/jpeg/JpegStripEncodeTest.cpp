// The encoder of large pictures: baseline strips joined with restart markers. A plain libjpeg
// compression of the same rows in one go is the reference: the strips must decode to exactly its
// pixels, and its Huffman tables, optimised for the whole picture, must not do much better than ours.
#include "InputFile.h"
#include "JpegDecompression.h"
#include "BitmapToJpeg.h"
#include "JpegErrors.h"
#include "JpegStripPlan.h"
#include "JpegTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using pxcodec::JpegPicture;
using pxcodec::PictureFormat;
using pxcodec::PixelLayout;
using pxcodec::Rgba;

// Neither side a multiple of an MCU, so that the last strip and the right edge are padded.
constexpr uint32_t kWidth = 203, kHeight = 157;
// One MCU row a strip for colour and two for grey: ten strips or more, so the restart markers wrap.
constexpr uint64_t kSmallStrips = 3400;

// The rows a JPEG is made of: grey or red, green, blue.
struct JpegRows {
  uint32_t width = 0;
  uint32_t height = 0;
  bool grey = false;
  std::vector<uint8_t> bytes;
  bool fullChroma = false; // as the encoder chose it
};

// A bitmap and the rows a JPEG of it holds.
struct TestBitmap {
  PictureFormat format;
  std::vector<uint8_t> pixels;
  JpegRows rows;
};

PictureFormat Format(PixelLayout layout, uint32_t width, uint32_t height) {
  PictureFormat format;
  format.width = width;
  format.height = height;
  format.layout = layout;
  return format;
}

// Photo() with fine noise over it, so that every block has detail and many symbols occur.
std::vector<uint8_t> TexturedPhoto(const PictureFormat &format) {
  std::vector<uint8_t> pixels = Photo(format);
  uint32_t state = 12345;
  for (uint8_t &sample : pixels) {
    state = state * 1664525 + 1013904223;
    sample = static_cast<uint8_t>(std::clamp(int(sample) + int(state >> 27) - 16, 0, 255));
  }
  return pixels;
}

TestBitmap ColourBitmap(uint32_t width = kWidth, uint32_t height = kHeight) {
  TestBitmap bitmap{Format(PixelLayout::Rgb24, width, height), {}, {width, height, false, {}}};
  bitmap.pixels = TexturedPhoto(bitmap.format);
  bitmap.rows.bytes = bitmap.pixels;
  return bitmap;
}

// Ramps() with fine noise of brightness alone, for a picture whose chroma is subsampled.
TestBitmap SmoothColourBitmap() {
  TestBitmap bitmap{Format(PixelLayout::Rgb24, kWidth, kHeight), {}, {kWidth, kHeight, false, {}}};
  bitmap.pixels = Ramps(bitmap.format);
  uint32_t state = 12345;
  for (size_t i = 0; i < bitmap.pixels.size(); i += 3) {
    state = state * 1664525 + 1013904223;
    for (size_t channel = i; channel < i + 3; ++channel)
      bitmap.pixels[channel] = static_cast<uint8_t>(std::clamp(int(bitmap.pixels[channel]) + int(state >> 28), 0, 255));
  }
  bitmap.rows.bytes = bitmap.pixels;
  return bitmap;
}

// A reversed ramp of greys, so that writing indexes instead of their greys shows.
TestBitmap GreyBitmap() {
  TestBitmap bitmap{Format(PixelLayout::Indexed8, kWidth, kHeight), {}, {kWidth, kHeight, true, {}}};
  for (int level = 255; level >= 0; --level)
    bitmap.format.palette.push_back(Rgba{uint8_t(level), uint8_t(level), uint8_t(level), 255});
  std::vector<uint8_t> rgb = TexturedPhoto(bitmap.format);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    bitmap.pixels.push_back(rgb[i + 1]);
    bitmap.rows.bytes.push_back(static_cast<uint8_t>(255 - rgb[i + 1]));
  }
  return bitmap;
}

TestBitmap PaletteBitmap() {
  TestBitmap bitmap{Format(PixelLayout::Indexed8, kWidth, kHeight), {}, {kWidth, kHeight, false, {}}};
  for (int i = 0; i < 64; ++i)
    bitmap.format.palette.push_back(Rgba{uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * 37), 255});
  std::vector<uint8_t> rgb = TexturedPhoto(bitmap.format);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    uint8_t index = static_cast<uint8_t>((rgb[i] / 4 + rgb[i + 2] / 8) % 64);
    const Rgba &colour = bitmap.format.palette[index];
    bitmap.pixels.push_back(index);
    bitmap.rows.bytes.insert(bitmap.rows.bytes.end(), {colour.r, colour.g, colour.b});
  }
  return bitmap;
}

// Opaque pixels with fully transparent ones among them, which a JPEG shows white.
TestBitmap TransparentBitmap() {
  TestBitmap bitmap{Format(PixelLayout::Rgba32, kWidth, kHeight), {}, {kWidth, kHeight, false, {}}};
  std::vector<uint8_t> rgb = TexturedPhoto(bitmap.format);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    size_t pixel = i / 3;
    bool clear = (pixel % kWidth) / 7 % 3 == 0 && (pixel / kWidth) % 5 != 0;
    bitmap.pixels.insert(bitmap.pixels.end(), {rgb[i], rgb[i + 1], rgb[i + 2], uint8_t(clear ? 0 : 255)});
    for (int channel = 0; channel < 3; ++channel)
      bitmap.rows.bytes.push_back(clear ? 255 : rgb[i + channel]);
  }
  return bitmap;
}

class JpegCompressor {
public:
  JpegCompressor() {
    info_.err = pxcodec::PrepareJpegErrors(errors_);
    pxcodec::CallJpeg(errors_, [&] { jpeg_create_compress(&info_); });
  }
  ~JpegCompressor() {
    jpeg_destroy_compress(&info_);
    std::free(buffer_);
  }

  // The rows compressed in one go, baseline, at quality 90 with the encoder's chroma.
  std::string compress(const JpegRows &rows, bool optimise) {
    std::vector<JSAMPROW> pointers;
    size_t rowBytes = rows.bytes.size() / rows.height;
    for (uint32_t y = 0; y < rows.height; ++y)
      pointers.push_back(const_cast<JSAMPROW>(rows.bytes.data() + y * rowBytes));
    pxcodec::CallJpeg(errors_, [&] {
      jpeg_mem_dest(&info_, &buffer_, &size_);
      info_.image_width = rows.width;
      info_.image_height = rows.height;
      info_.in_color_space = rows.grey ? JCS_GRAYSCALE : JCS_RGB;
      info_.input_components = rows.grey ? 1 : 3;
      jpeg_set_defaults(&info_);
      jpeg_set_quality(&info_, 90, TRUE);
      if (!rows.grey)
        info_.comp_info[0].h_samp_factor = info_.comp_info[0].v_samp_factor = rows.fullChroma ? 1 : 2;
      info_.optimize_coding = optimise;
      jpeg_start_compress(&info_, TRUE);
      jpeg_write_scanlines(&info_, pointers.data(), rows.height);
      jpeg_finish_compress(&info_);
    });
    return std::string(reinterpret_cast<const char *>(buffer_), size_);
  }

private:
  pxcodec::JpegErrorManager errors_;
  jpeg_compress_struct info_{};
  unsigned char *buffer_ = nullptr;
  unsigned long size_ = 0;
};

pxcodec::JpegEncoderSettings InStrips(uint64_t stripPixels, unsigned threads) {
  pxcodec::JpegEncoderSettings settings;
  settings.coefficientBudget = 0;
  settings.stripPixels = stripPixels;
  settings.threads = threads;
  return settings;
}

struct Header {
  bool progressive = false;
  unsigned restartInterval = 0;
  int components = 0;
  bool fullChroma = false;
};

Header ReadHeader(const std::string &path) {
  pxcodec::InputFile file(path.c_str());
  pxcodec::JpegDecompression jpeg(file);
  jpeg.readHeader();
  const jpeg_decompress_struct &info = jpeg.info();
  return {bool(info.progressive_mode), info.restart_interval, info.num_components,
          info.num_components == 3 && info.comp_info[0].h_samp_factor == 1};
}

JpegPicture PictureOf(const JpegRows &rows) {
  JpegPicture picture;
  picture.width = rows.width;
  picture.height = rows.height;
  picture.rowColours = rows.grey ? JCS_GRAYSCALE : JCS_RGB;
  picture.fullChroma = rows.fullChroma;
  return picture;
}

TEST(JpegStripEncode, DecodesToThePixelsOfOneBaselineCompression) {
  struct Case {
    const char *what;
    TestBitmap bitmap;
    bool fullChroma;
  };
  const Case cases[] = {
      {"colour", ColourBitmap(), true},
      {"smooth colour", SmoothColourBitmap(), false},
      {"grey palette", GreyBitmap(), false},
      {"colour palette", PaletteBitmap(), true},
      {"transparency", TransparentBitmap(), true},
  };
  for (Case test : cases) {
    SCOPED_TRACE(test.what);
    TemporaryFolder folder;
    WriteBitmap(folder / "in.bmp", test.bitmap.format, test.bitmap.pixels);
    pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), (folder / "strips.jpg").c_str(), {},
                                InStrips(kSmallStrips, 3));
    Header header = ReadHeader(folder / "strips.jpg");
    EXPECT_EQ(header.fullChroma, test.fullChroma);
    test.bitmap.rows.fullChroma = header.fullChroma;
    WriteFile(folder / "reference.jpg", JpegCompressor().compress(test.bitmap.rows, false));

    EXPECT_FALSE(header.progressive);
    EXPECT_EQ(header.components, test.bitmap.rows.grey ? 1 : 3);
    EXPECT_EQ(header.restartInterval, pxcodec::PlanJpegStrips(PictureOf(test.bitmap.rows), kSmallStrips).restartInterval());
    TestPicture reference = LoadWithQt(folder / "reference.jpg");
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(FirstDifference(LoadWithQt(folder / "strips.jpg"), reference), "") << "as Qt decodes them";
    ASSERT_EQ(DecodeJpeg(folder / "strips.jpg", folder / "back.bmp").status, 0);
    EXPECT_EQ(FirstDifference(LoadWithQt(folder / "back.bmp"), reference), "") << "as our decoder decodes them";
  }
}

TEST(JpegStripEncode, FileIsTheSameForAnyNumberOfThreads) {
  TemporaryFolder folder;
  TestBitmap bitmap = ColourBitmap();
  WriteBitmap(folder / "in.bmp", bitmap.format, bitmap.pixels);
  std::string files[3];
  const unsigned threads[] = {1, 2, 5};
  for (int i = 0; i < 3; ++i) {
    std::string output = folder / ("out" + std::to_string(threads[i]) + ".jpg");
    pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), output.c_str(), {}, InStrips(kSmallStrips, threads[i]));
    files[i] = ReadFile(output);
  }
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0], files[2]);
}

// Each strip costs its restart marker, the padding of its last byte and DC values that start afresh.
TEST(JpegStripEncode, TablesAreAsGoodAsLibjpegsOwnOptimisedOnes) {
  TemporaryFolder folder;
  TestBitmap bitmap = ColourBitmap(640, 480);
  WriteBitmap(folder / "in.bmp", bitmap.format, bitmap.pixels);
  pxcodec::JpegEncoderSettings settings = InStrips(pxcodec::kJpegStripPixels, 2);
  pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), (folder / "out.jpg").c_str(), {}, settings);
  bitmap.rows.fullChroma = ReadHeader(folder / "out.jpg").fullChroma;
  uint32_t strips = pxcodec::PlanJpegStrips(PictureOf(bitmap.rows), settings.stripPixels).strips;
  ASSERT_GT(strips, 1u);
  constexpr size_t kRestartSegment = 6, kMostBytesPerStrip = 8;

  size_t ours = ReadFile(folder / "out.jpg").size();
  size_t optimised = JpegCompressor().compress(bitmap.rows, true).size();
  EXPECT_LE(ours, optimised + kRestartSegment + strips * kMostBytesPerStrip);
}

TEST(JpegStripEncode, PicturesOverTheCoefficientBudgetGoInStrips) {
  struct Case {
    PixelLayout layout;
    std::vector<uint8_t> (*make)(const PictureFormat &);
    uint64_t budget;
    bool progressive;
  };
  // 64 by 48 pixels: 12 colour MCUs of six blocks at 4:2:0, 48 of three at full chroma, or 48 grey
  // ones of one, each block 64 coefficients of two bytes.
  const Case cases[] = {
      {PixelLayout::Rgb24, Ramps, 9216, true},
      {PixelLayout::Rgb24, Ramps, 9215, false},
      {PixelLayout::Rgb24, DitheredPalette, 18432, true},
      {PixelLayout::Rgb24, DitheredPalette, 18431, false},
      {PixelLayout::Indexed8, Ramps, 6144, true},
      {PixelLayout::Indexed8, Ramps, 6143, false},
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(test.budget);
    TemporaryFolder folder;
    PictureFormat format = Format(test.layout, 64, 48);
    std::vector<uint8_t> pixels = test.make(format);
    if (test.layout == PixelLayout::Indexed8) {
      for (int level = 0; level < 256; ++level)
        format.palette.push_back(Rgba{uint8_t(level), uint8_t(level), uint8_t(level), 255});
      pixels.resize(format.width * format.height);
    }
    WriteBitmap(folder / "in.bmp", format, pixels);
    pxcodec::JpegEncoderSettings settings;
    settings.coefficientBudget = test.budget;
    pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), (folder / "out.jpg").c_str(), {}, settings);
    Header header = ReadHeader(folder / "out.jpg");
    EXPECT_EQ(header.progressive, test.progressive);
    EXPECT_EQ(header.restartInterval != 0, !test.progressive);
  }
}

TEST(JpegStripPlan, StripsAreWholeMcuRowsWithinOneRestartInterval) {
  struct Case {
    uint32_t width, height;
    bool grey;
    uint64_t stripPixels;
    uint32_t stripRows, strips, restartInterval, lastRows;
  };
  const Case cases[] = {
      {kWidth, kHeight, false, kSmallStrips, 16, 10, 13, 13},
      {kWidth, kHeight, true, kSmallStrips, 16, 10, 52, 13},
      {65500, 100, false, 1 << 17, 16, 7, 4094, 4},          // an MCU row holds more than a strip's pixels
      {160, 65500, true, uint64_t{1} << 40, 26208, 3, 65520, 13084}, // as many MCU rows as an interval holds
      {100, 10, false, 1 << 17, 16, 1, 7, 10},                // the whole picture in one strip
  };
  for (const Case &test : cases) {
    SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
    JpegPicture picture;
    picture.width = test.width;
    picture.height = test.height;
    picture.rowColours = test.grey ? JCS_GRAYSCALE : JCS_RGB;
    pxcodec::JpegStripPlan plan = pxcodec::PlanJpegStrips(picture, test.stripPixels);
    EXPECT_EQ(plan.stripRows, test.stripRows);
    EXPECT_EQ(plan.strips, test.strips);
    EXPECT_EQ(plan.restartInterval(), test.restartInterval);
    EXPECT_EQ(plan.rowsOf(plan.strips - 1), test.lastRows);
  }
}

} // namespace
