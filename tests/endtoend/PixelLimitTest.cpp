// A caller's pixel limit: every decoder refuses a picture one pixel over it, before writing anything,
// and accepts one exactly at it.
#include "Pictures.h"
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

struct LimitedConversion {
  const char *name;
  int (*convert)(const char *, const char *);
  std::string input;
  const char *output;
  bool decodes; // into a bitmap; the others encode one
};

TEST(PixelLimit, EveryDecoderRefusesAPictureOverTheCallersLimit) {
  TemporaryFolder folder;
  const std::string bitmap = TestDataFolder() + "bmp/rgb24.bmp";
  ASSERT_EQ(BitmapToWMF(bitmap.c_str(), (folder / "picture.wmf").c_str()), PXCODEC_OK);
  const LimitedConversion conversions[] = {
      {"bitmap", BitmapToJPEG, bitmap, "out.jpg", false},
      {"jpeg", JPEGToBitmap, TestDataFolder() + "jpeg/hopper.jpg", "out.bmp", true},
      {"png", PNGFileToBitmap, TestDataFolder() + "png/basn2c16.png", "out.bmp", true},
      {"metafile", WMFToBitmap, folder / "picture.wmf", "out.bmp", true},
  };
  for (const LimitedConversion &conversion : conversions) {
    SCOPED_TRACE(conversion.name);
    // The picture's size, read off a bitmap of it: the input itself, or what a decoder makes of it.
    std::string sized = conversion.input;
    if (conversion.decodes) {
      sized = folder / "decoded.bmp";
      ASSERT_EQ(conversion.convert(conversion.input.c_str(), sized.c_str()), PXCODEC_OK);
    }
    TestPicture picture = LoadWithQt(sized);
    uint64_t pixels = uint64_t(picture.width) * uint64_t(picture.height);
    const std::string output = folder / conversion.output;
    PxCodecSetPixelLimit(pixels - 1);
    EXPECT_EQ(conversion.convert(conversion.input.c_str(), output.c_str()), PXCODEC_ERROR_LIMIT);
    EXPECT_FALSE(PathExists(output));
    PxCodecSetPixelLimit(pixels);
    EXPECT_EQ(conversion.convert(conversion.input.c_str(), output.c_str()), PXCODEC_OK) << PxCodecLastError();
    PxCodecSetPixelLimit(0);
    std::remove(output.c_str());
  }
}

} // namespace
