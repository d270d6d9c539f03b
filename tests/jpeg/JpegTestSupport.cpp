#include "JpegTestSupport.h"

#include "BitmapWriter.h"
#include "TestFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

void Append16(std::string &bytes, uint16_t value, bool bigEndian) {
  char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
  bytes += bigEndian ? high : low;
  bytes += bigEndian ? low : high;
}

void Append32(std::string &bytes, uint32_t value, bool bigEndian) {
  Append16(bytes, static_cast<uint16_t>(bigEndian ? value >> 16 : value & 0xFFFF), bigEndian);
  Append16(bytes, static_cast<uint16_t>(bigEndian ? value & 0xFFFF : value >> 16), bigEndian);
}

void AppendEntry(std::string &bytes, uint16_t tag, uint16_t type, uint16_t value, bool bigEndian) {
  Append16(bytes, tag, bigEndian);
  Append16(bytes, type, bigEndian);
  Append32(bytes, 1, bigEndian);
  Append16(bytes, value, bigEndian);
  Append16(bytes, 0, bigEndian);
}

} // namespace

std::string JpegTestFile(const std::string &name) { return TestDataFolder() + "jpeg/" + name; }

CodecResult DecodeJpeg(const std::string &jpeg, const std::string &bitmap) {
  int status = JPEGToBitmap(jpeg.c_str(), bitmap.c_str());
  return {status, PxCodecLastError()};
}

CodecResult EncodeJpeg(const std::string &bitmap, const std::string &jpeg) {
  int status = BitmapToJPEG(bitmap.c_str(), jpeg.c_str());
  return {status, PxCodecLastError()};
}

std::string ExifPayload(uint16_t orientation, bool bigEndian) {
  constexpr uint16_t kImageWidthTag = 0x0100, kOrientationTag = 0x0112, kShortType = 3;
  std::string bytes("Exif\0\0", 6);
  bytes += bigEndian ? "MM" : "II";
  Append16(bytes, 42, bigEndian);
  Append32(bytes, 8, bigEndian);
  Append16(bytes, 2, bigEndian);
  AppendEntry(bytes, kImageWidthTag, kShortType, 1, bigEndian);
  AppendEntry(bytes, kOrientationTag, kShortType, orientation, bigEndian);
  Append32(bytes, 0, bigEndian);
  return bytes;
}

std::string WithApp1Segment(const std::string &jpeg, const std::string &payload) {
  std::string segment = "\xFF\xE1";
  Append16(segment, static_cast<uint16_t>(payload.size() + 2), true);
  return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

void WriteBitmap(const std::string &path, const pxcodec::PictureFormat &format, const std::vector<uint8_t> &pixels) {
  pxcodec::BitmapWriter writer(path.c_str(), format);
  for (uint32_t y = 0; y < format.height; ++y)
    writer.writeRow(y, pixels.data() + y * format.rowBytes());
  writer.commit();
}

std::vector<uint8_t> Photo(const pxcodec::PictureFormat &format) {
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < format.height; ++y)
    for (uint32_t x = 0; x < format.width; ++x) {
      bool patch = x > 30 && x < 60 && y > 20 && y < 40;
      pixels.push_back(patch ? 200 : static_cast<uint8_t>(x * 255 / format.width));
      pixels.push_back(patch ? 30 : static_cast<uint8_t>(y * 255 / format.height));
      pixels.push_back(static_cast<uint8_t>(128 + 100 * std::sin(x / 9.0) * std::cos(y / 7.0)));
    }
  return pixels;
}

std::vector<uint8_t> Ramps(const pxcodec::PictureFormat &format) {
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < format.height; ++y)
    for (uint32_t x = 0; x < format.width; ++x)
      pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 255 / format.width), static_cast<uint8_t>(y * 255 / format.height),
                                   static_cast<uint8_t>((x + y) * 127 / (format.width + format.height))});
  return pixels;
}

std::vector<pxcodec::Rgba> GreyPalette() {
  std::vector<pxcodec::Rgba> palette;
  for (int level = 0; level < 256; ++level)
    palette.push_back(pxcodec::Rgba{uint8_t(level), uint8_t(level), uint8_t(level), 255});
  return palette;
}

std::vector<uint8_t> DitheredPalette(const pxcodec::PictureFormat &format) {
  constexpr uint8_t kColours[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                       {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  std::vector<uint8_t> pixels;
  uint32_t state = 2463534242u;
  for (uint32_t y = 0; y < format.height; ++y)
    for (uint32_t x = 0; x < format.width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // Two colours of a region, mixed pixel by pixel in the proportion a dither would give.
      uint32_t region = (x / 24 + y / 16 * 5) % 15;
      const uint8_t *colour = kColours[(state % 16) < 6 ? region : region + 1];
      pixels.insert(pixels.end(), colour, colour + 3);
    }
  return pixels;
}

std::string CompressLikeLibjpeg(const TestPicture &picture, int quality) {
  std::vector<uint8_t> rgb;
  for (uint32_t pixel : picture.pixels)
    rgb.insert(rgb.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(picture.width);
  info.image_height = JDIMENSION(picture.height);
  info.in_color_space = JCS_RGB;
  info.input_components = 3;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.optimize_coding = TRUE;
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < picture.height; ++y) {
    JSAMPROW row = rgb.data() + size_t(y) * size_t(picture.width) * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string file(reinterpret_cast<const char *>(buffer), size);
  std::free(buffer);
  return file;
}

namespace {

// Smooth noise: random values on a grid of the given spacing, interpolated with a smooth step.
double SmoothNoise(double x, double y, double spacing, uint32_t seed) {
  auto at = [&](int64_t i, int64_t j) {
    uint32_t h = uint32_t(i * 73856093) ^ uint32_t(j * 19349663) ^ seed;
    h ^= h >> 13;
    h *= 0x5bd1e995;
    h ^= h >> 15;
    return double(h % 1024) / 1023 - 0.5;
  };
  double gx = x / spacing, gy = y / spacing;
  int64_t i = int64_t(std::floor(gx)), j = int64_t(std::floor(gy));
  double fx = gx - double(i), fy = gy - double(j);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double top = at(i, j) + (at(i + 1, j) - at(i, j)) * fx;
  double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * fx;
  return top + (bottom - top) * fy;
}

} // namespace

std::vector<uint8_t> NaturalTexture(const pxcodec::PictureFormat &format) {
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < format.height; ++y)
    for (uint32_t x = 0; x < format.width; ++x) {
      double luma = 128;
      for (double spacing = 64, amplitude = 120; spacing >= 1; spacing /= 2, amplitude *= 0.55)
        luma += amplitude * SmoothNoise(x, y, spacing, 1);
      double warm = 60 * SmoothNoise(x, y, 48, 2), green = 40 * SmoothNoise(x, y, 40, 3);
      for (double channel : {luma + warm, luma + green, luma - warm - green})
        pixels.push_back(static_cast<uint8_t>(std::clamp(channel, 0.0, 255.0)));
    }
  return pixels;
}
