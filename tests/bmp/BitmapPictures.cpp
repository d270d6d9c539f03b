#include "BitmapPictures.h"

#include "BitmapReader.h"
#include "CodecError.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t PackPixel(const pxcodec::PictureFormat &format, const uint8_t *pixel) {
  switch (format.layout) {
  case pxcodec::PixelLayout::Indexed8: {
    const pxcodec::Rgba &colour = format.palette.at(pixel[0]);
    return 0xFF000000u | uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
  }
  case pxcodec::PixelLayout::Rgb24: return 0xFF000000u | uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
  case pxcodec::PixelLayout::Rgba32:
    return uint32_t{pixel[3]} << 24 | uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
  }
  return 0;
}

void ReadAllRows(pxcodec::BitmapReader &reader, TestPicture &picture) {
  const pxcodec::PictureFormat &format = reader.format();
  std::vector<uint8_t> row(format.rowBytes());
  picture.width = static_cast<int>(format.width);
  picture.height = static_cast<int>(format.height);
  picture.pixels.clear();
  for (uint32_t y = 0; y < format.height; ++y) {
    reader.readRow(row.data());
    for (uint32_t x = 0; x < format.width; ++x)
      picture.pixels.push_back(PackPixel(format, row.data() + x * format.bytesPerPixel()));
  }
}

} // namespace

TestPicture ReadWithBitmapReader(const std::string &name) {
  TestPicture picture;
  try {
    pxcodec::BitmapReader reader(name.c_str(), {});
    ReadAllRows(reader, picture);
  } catch (const pxcodec::CodecError &error) {
    ADD_FAILURE() << name << ": " << error.what();
  }
  return picture;
}

TestPicture WithoutHiddenColours(TestPicture picture) {
  for (uint32_t &pixel : picture.pixels)
    if (pixel >> 24 == 0)
      pixel = 0;
  return picture;
}

PxCodecStatus StatusOfReading(const std::string &name, std::string *message) {
  try {
    pxcodec::BitmapReader reader(name.c_str(), {});
    TestPicture ignored;
    ReadAllRows(reader, ignored);
    return PXCODEC_OK;
  } catch (const pxcodec::CodecError &error) {
    if (message != nullptr)
      *message = error.what();
    return error.status();
  }
}

TestPicture PictureOf(int width, int height, std::vector<uint32_t> pixels) {
  return TestPicture{width, height, std::move(pixels)};
}

PxCodecStatus StatusOfNextRow(pxcodec::BitmapReader &reader) {
  std::vector<uint8_t> row(reader.format().rowBytes());
  try {
    reader.readRow(row.data());
    return PXCODEC_OK;
  } catch (const pxcodec::CodecError &error) {
    return error.status();
  }
}
