// The EXIF orientation applied while decoding: each of the eight orientations must rearrange exactly
// the pixels that the same picture decodes to without one, as EXIF defines the orientations.
#include "JpegTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

struct Point {
  int x, y;
};

// Where pixel (x, y) of the upright picture lies in the stored picture of width w and height h.
Point StoredPoint(uint16_t orientation, int x, int y, int w, int h) {
  switch (orientation) {
  case 2: return {w - 1 - x, y};         // mirrored
  case 3: return {w - 1 - x, h - 1 - y}; // turned half round
  case 4: return {x, h - 1 - y};         // flipped
  case 5: return {y, x};                 // transposed
  case 6: return {y, h - 1 - x};         // to be turned clockwise
  case 7: return {w - 1 - y, h - 1 - x}; // transposed along the other diagonal
  case 8: return {w - 1 - y, x};         // to be turned anticlockwise
  default: return {x, y};
  }
}

std::string FirstMisplacedPixel(const TestPicture &stored, const TestPicture &upright, uint16_t orientation) {
  bool transposes = orientation >= 5;
  if (upright.width != (transposes ? stored.height : stored.width) ||
      upright.height != (transposes ? stored.width : stored.height))
    return "upright size " + std::to_string(upright.width) + "x" + std::to_string(upright.height);
  for (int y = 0; y < upright.height; ++y)
    for (int x = 0; x < upright.width; ++x) {
      Point from = StoredPoint(orientation, x, y, stored.width, stored.height);
      if (upright.at(x, y) != stored.at(from.x, from.y))
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
  return "";
}

// Colour, grey and CMYK pictures take different ways through the decoder; none of these has EXIF.
TEST(JpegOrientation, EachOrientationRearrangesTheStoredPixels) {
  TemporaryFolder folder;
  for (const char *name : {"video-001.q50.420.progressive.jpeg", "hopper_gray.jpg", "video-001.cmyk.jpeg"}) {
    const std::string original = ReadFile(JpegTestFile(name));
    ASSERT_EQ(DecodeJpeg(JpegTestFile(name), folder / "stored.bmp").status, 0) << name;
    TestPicture stored = LoadWithQt(folder / "stored.bmp");
    ASSERT_FALSE(stored.empty()) << name;
    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(std::string(name) + " orientation " + std::to_string(orientation));
      WriteFile(folder / "oriented.jpg", WithApp1Segment(original, ExifPayload(orientation, orientation % 2 == 0)));
      ASSERT_EQ(DecodeJpeg(folder / "oriented.jpg", folder / "upright.bmp").status, 0);
      EXPECT_EQ(FirstMisplacedPixel(stored, LoadWithQt(folder / "upright.bmp"), orientation), "");
    }
  }
}

// A picture of more than 16 MiB is turned in several bands of rows; a width that is no multiple of
// the columns turned at a time and an odd height (upright rows with padding) are the awkward edges.
TEST(JpegOrientation, LargePicturesTurnAcrossBands) {
  TemporaryFolder folder;
  pxcodec::PictureFormat format;
  format.width = 3003;
  format.height = 1999;
  WriteBitmap(folder / "photo.bmp", format, Photo(format));
  ASSERT_EQ(EncodeJpeg(folder / "photo.bmp", folder / "photo.jpg").status, 0);
  const std::string original = ReadFile(folder / "photo.jpg");
  ASSERT_EQ(DecodeJpeg(folder / "photo.jpg", folder / "stored.bmp").status, 0);
  TestPicture stored = LoadWithQt(folder / "stored.bmp");
  for (uint16_t orientation : {5, 6, 7, 8}) {
    SCOPED_TRACE("orientation " + std::to_string(orientation));
    WriteFile(folder / "oriented.jpg", WithApp1Segment(original, ExifPayload(orientation, false)));
    ASSERT_EQ(DecodeJpeg(folder / "oriented.jpg", folder / "upright.bmp").status, 0);
    EXPECT_EQ(FirstMisplacedPixel(stored, LoadWithQt(folder / "upright.bmp"), orientation), "");
  }
}

} // namespace
