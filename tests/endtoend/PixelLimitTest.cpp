// A caller's pixel limit: every decoder refuses a picture one pixel over it, before writing anything,
// and accepts one exactly at it.
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace {

uint64_t BitmapPixels(const std::string &bitmap) {
  std::string bytes = ReadFile(bitmap);
  auto field = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  return uint64_t{field(18)} * field(22);
}

struct LimitedConversion {
  const char *name;
  int (*convert)(const char *, const char *);
  std::string input;
  const char *output;
};

TEST(PixelLimit, EveryDecoderRefusesAPictureOverTheCallersLimit) {
  TemporaryFolder folder;
  const std::string bitmap = TestDataFolder() + "bmp/rgb24.bmp";
  ASSERT_EQ(BitmapToWMF(bitmap.c_str(), (folder / "picture.wmf").c_str()), PXCODEC_OK);
  const LimitedConversion conversions[] = {
      {"bitmap", BitmapToJPEG, bitmap, "out.jpg"},
      {"jpeg", JPEGToBitmap, TestDataFolder() + "jpeg/hopper.jpg", "out.bmp"},
      {"png", PNGFileToBitmap, TestDataFolder() + "png/basn2c16.png", "out.bmp"},
      {"metafile", WMFToBitmap, folder / "picture.wmf", "out.bmp"},
  };
  for (const LimitedConversion &conversion : conversions) {
    SCOPED_TRACE(conversion.name);
    // The picture's size, read off a bitmap of it: the input itself, or what a decoder makes of it.
    std::string sized = conversion.input;
    if (std::string(conversion.output) == "out.bmp") {
      sized = folder / "decoded.bmp";
      ASSERT_EQ(conversion.convert(conversion.input.c_str(), sized.c_str()), PXCODEC_OK);
    }
    uint64_t pixels = BitmapPixels(sized);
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
