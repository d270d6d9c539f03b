// Metadata through JPEG files: the colour profile read from APP2 ICC_PROFILE segments in their
// sequence order whatever order the file stores them in, and written back in segments of at most
// 65519 bytes by both encoders, right after the JFIF header; EXIF and XMP kept and marked upright.
#include "BitmapReader.h"
#include "BitmapToJpeg.h"
#include "Exif.h"
#include "JpegTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr size_t kIccBytesPerSegment = 65519;

// A profile of the given size that names RGB as its colour space; the bytes are not parsed on the way.
std::vector<uint8_t> LargeRgbProfile(size_t size) {
  std::vector<uint8_t> profile(size);
  for (size_t i = 0; i < size; ++i)
    profile[i] = static_cast<uint8_t>(i * 7 + i / 251);
  std::copy_n("RGB ", 4, profile.begin() + 16);
  return profile;
}

struct Segment {
  uint8_t marker;
  std::string payload;
};

// The marker segments before the first scan, in file order.
std::vector<Segment> SegmentsOf(const std::string &jpeg) {
  std::vector<Segment> segments;
  for (size_t at = 2; at + 4 <= jpeg.size() && uint8_t(jpeg[at + 1]) != 0xDA;) {
    size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
    segments.push_back({uint8_t(jpeg[at + 1]), jpeg.substr(at + 4, length - 2)});
    at += 2 + length;
  }
  return segments;
}

std::string ProfileSegment(int number, int count, const std::string &bytes) {
  std::string payload = std::string("ICC_PROFILE\0", 12) + char(number) + char(count) + bytes;
  return std::string("\xFF\xE2") + char((payload.size() + 2) >> 8) + char((payload.size() + 2) & 0xFF) + payload;
}

pxcodec::PictureMetadata MetadataOfBitmap(const std::string &bitmap) {
  return pxcodec::BitmapReader(bitmap.c_str(), {}).format().metadata;
}

TEST(JpegMetadata, JoinsProfileSegmentsInSequenceOrder) {
  TemporaryFolder folder;
  std::string jpeg = ReadFile(JpegTestFile("hopper.jpg"));
  std::string first(300, 'a'), second(200, 'b');
  std::copy_n("RGB ", 4, first.begin() + 16);
  // The second segment stored first.
  WriteFile(folder / "tagged.jpg", jpeg.substr(0, 2) + ProfileSegment(2, 2, second) + ProfileSegment(1, 2, first) +
                                       jpeg.substr(2));
  ASSERT_EQ(DecodeJpeg(folder / "tagged.jpg", folder / "out.bmp").status, PXCODEC_OK);
  std::vector<uint8_t> profile = MetadataOfBitmap(folder / "out.bmp").iccProfile;
  EXPECT_EQ(std::string(profile.begin(), profile.end()), first + second);

  // A sequence with a segment missing is no profile.
  WriteFile(folder / "broken.jpg", jpeg.substr(0, 2) + ProfileSegment(1, 2, first) + jpeg.substr(2));
  ASSERT_EQ(DecodeJpeg(folder / "broken.jpg", folder / "broken.bmp").status, PXCODEC_OK);
  EXPECT_TRUE(MetadataOfBitmap(folder / "broken.bmp").iccProfile.empty());
}

class JpegProfileTest : public testing::TestWithParam<bool> {};

TEST_P(JpegProfileTest, TheProfileIsWrittenInSegments) {
  bool inStrips = GetParam(); // many strips, their blocks in the work file
  TemporaryFolder folder;
  pxcodec::PictureFormat format;
  format.width = 64;
  format.height = 48;
  format.metadata.iccProfile = LargeRgbProfile(2 * kIccBytesPerSegment + 1000);
  WriteBitmap(folder / "in.bmp", format, Photo(format));
  pxcodec::JpegEncoderSettings encoder;
  if (inStrips) {
    encoder.memoryBudget = 0;
    encoder.stripPixels = 64 * 16;
  }
  pxcodec::EncodeBitmapAsJpeg((folder / "in.bmp").c_str(), (folder / "out.jpg").c_str(), {}, encoder);

  std::string jpeg = ReadFile(folder / "out.jpg");
  std::vector<Segment> segments = SegmentsOf(jpeg);
  ASSERT_GE(segments.size(), 4u);
  EXPECT_EQ(segments[0].marker, 0xE0); // JFIF first
  std::string joined;
  for (int i = 0; i < 3; ++i) {
    const Segment &segment = segments[1 + i];
    ASSERT_EQ(segment.marker, 0xE2);
    ASSERT_EQ(segment.payload.substr(0, 14), std::string("ICC_PROFILE\0", 12) + char(i + 1) + char(3));
    EXPECT_LE(segment.payload.size() - 14, kIccBytesPerSegment);
    joined += segment.payload.substr(14);
  }
  EXPECT_EQ(joined, std::string(format.metadata.iccProfile.begin(), format.metadata.iccProfile.end()));

  ASSERT_EQ(DecodeJpeg(folder / "out.jpg", folder / "back.bmp").status, PXCODEC_OK);
  EXPECT_EQ(MetadataOfBitmap(folder / "back.bmp").iccProfile, format.metadata.iccProfile);
  EXPECT_EQ(LoadWithQt(folder / "out.jpg").width, 64);
}

INSTANTIATE_TEST_SUITE_P(Encoders, JpegProfileTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "ManyStrips" : "OneStrip"; });

TEST(JpegMetadata, AGreyPictureDropsAColourProfileAndKeepsAGreyOne) {
  TemporaryFolder folder;
  pxcodec::PictureFormat format;
  format.width = 8;
  format.height = 8;
  format.layout = pxcodec::PixelLayout::Indexed8;
  format.palette = GreyPalette();
  std::vector<uint8_t> pixels(64, 100);
  for (const char *space : {"RGB ", "GRAY"}) {
    SCOPED_TRACE(space);
    format.metadata.iccProfile = LargeRgbProfile(500);
    std::copy_n(space, 4, format.metadata.iccProfile.begin() + 16);
    WriteBitmap(folder / "grey.bmp", format, pixels);
    ASSERT_EQ(EncodeJpeg(folder / "grey.bmp", folder / "grey.jpg").status, PXCODEC_OK);
    ASSERT_EQ(DecodeJpeg(folder / "grey.jpg", folder / "back.bmp").status, PXCODEC_OK);
    EXPECT_EQ(MetadataOfBitmap(folder / "back.bmp").iccProfile.empty(), space[0] == 'R');
  }
}

bool Holds(const std::vector<uint8_t> &bytes, const std::string &text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// A camera photo stored turned (orientation 6) comes out upright, with its EXIF and XMP kept and
// saying so, into a JPEG and into a PNG.
TEST(JpegMetadata, KeepsExifAndXmpOfTheTurnedPhoto) {
  TemporaryFolder folder;
  std::string source = JpegTestFile("exif-camera-6.jpg");
  ASSERT_EQ(DecodeJpeg(source, folder / "photo.bmp").status, PXCODEC_OK);
  pxcodec::BitmapReader bitmap((folder / "photo.bmp").c_str(), {});
  // No JFIF header: the resolution is EXIF's 300 dots per inch.
  EXPECT_EQ(bitmap.format().pixelsPerMetreX, 11811u);
  EXPECT_EQ(bitmap.format().pixelsPerMetreY, 11811u);

  for (const char *kind : {"jpg", "png"}) {
    SCOPED_TRACE(kind);
    std::string dest = folder / (std::string("photo.") + kind), back = folder / (std::string("back-") + kind + ".bmp");
    bool jpeg = kind[0] == 'j';
    ASSERT_EQ((jpeg ? BitmapToJPEG : BitmapFileToPNG)((folder / "photo.bmp").c_str(), dest.c_str()), PXCODEC_OK);
    ASSERT_EQ((jpeg ? JPEGToBitmap : PNGFileToBitmap)(dest.c_str(), back.c_str()), PXCODEC_OK);
    pxcodec::PictureMetadata kept = MetadataOfBitmap(back);
    for (const char *fact : {"Pixacam", "PX-100", "2024:05:06 07:08:09"})
      EXPECT_TRUE(Holds(kept.exif, fact)) << fact;
    EXPECT_EQ(pxcodec::ExifOrientationOf(kept.exif.data(), kept.exif.size()), 1);
    EXPECT_TRUE(Holds(kept.xmp, "Cups"));
    EXPECT_FALSE(Holds(kept.xmp, "Orientation>6<") || Holds(kept.xmp, "Orientation=\"6\""));

    TestPicture written = LoadUprightWithQt(dest), upright = LoadUprightWithQt(source);
    EXPECT_EQ(written.width, 40);
    EXPECT_EQ(written.height, 60);
    EXPECT_GT(Psnr(written, upright), 30);
  }
}

} // namespace
