// Reads whole 12-megapixel bitmaps with the codec's reader and with Qt's, side by side: as files, and
// as the DIBs a metafile record holds (the file's bytes after its file header, in memory), which the
// codec decodes for the metafile player and Qt decodes from the same bytes in memory.
//   bmp-reader-bench --write-samples FOLDER              writes the sample bitmaps
//   bmp-reader-bench --samples=FOLDER [...]              times the readers on each (Google Benchmark flags follow)
//   bmp-reader-bench --read codec|qt|dib|qt-memory FILE  reads one file once, for measuring peak memory
#include "BitmapReader.h"
#include "WmfDib.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::string Le16(uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
std::string Le32(uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

uint8_t Shade(int x, int y, int channel) { return static_cast<uint8_t>((x * (channel + 1) + y * (3 - channel)) ^ (x * y >> 7)); }

struct Sample {
  const char *name;
  uint16_t bitsPerPixel;
  uint32_t compression;
  bool topDown;
  std::vector<uint32_t> masks;                 // red, green, blue, alpha
  std::function<std::string(int y)> storedRow; // unpadded; for RLE8 the row's codes
};

std::string Bgr(int y, int bytes, bool alpha) {
  std::string row;
  for (int x = 0; x < kWidth; ++x) {
    row += {static_cast<char>(Shade(x, y, 2)), static_cast<char>(Shade(x, y, 1)), static_cast<char>(Shade(x, y, 0))};
    if (bytes == 4)
      row += static_cast<char>(alpha ? Shade(x, y, 3) : 0);
  }
  return row;
}

std::string Rle8Row(int y) {
  std::string codes;
  for (int x = 0; x < kWidth; x += 8)
    codes += {8, static_cast<char>(Shade(x, y, 0))};
  return codes + std::string("\0\0", 2);
}

std::string Rgb565Row(int y) {
  std::string row;
  for (int x = 0; x < kWidth; ++x)
    row += Le16(static_cast<uint32_t>(Shade(x, y, 0) >> 3 << 11 | Shade(x, y, 1) >> 2 << 5 | Shade(x, y, 2) >> 3));
  return row;
}

std::string IndexRow(int y) {
  std::string row;
  for (int x = 0; x < kWidth; ++x)
    row += static_cast<char>(Shade(x, y, 1));
  return row;
}

const std::vector<Sample> &Samples() {
  static const std::vector<Sample> samples = {
      {"rgb24-bottom-up", 24, 0, false, {}, [](int y) { return Bgr(y, 3, false); }},
      {"rgb24-top-down", 24, 0, true, {}, [](int y) { return Bgr(y, 3, false); }},
      {"rgb32", 32, 0, false, {}, [](int y) { return Bgr(y, 4, false); }},
      {"rgba32-bitfields", 32, 3, false, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, [](int y) { return Bgr(y, 4, true); }},
      {"rgb16-565", 16, 3, false, {0xF800, 0x07E0, 0x001F, 0}, Rgb565Row},
      {"pal8", 8, 0, false, {}, IndexRow},
      {"pal8-rle", 8, 1, false, {}, Rle8Row},
  };
  return samples;
}

void WriteSample(const Sample &sample, const std::string &name) {
  // A BITMAPINFOHEADER, or a BITMAPV5HEADER for the masks: Qt reads no version in between.
  uint32_t headerBytes = sample.masks.empty() ? 40 : 124;
  std::string info = Le32(headerBytes) + Le32(kWidth) + Le32(static_cast<uint32_t>(sample.topDown ? -kHeight : kHeight)) +
                     Le16(1) + Le16(sample.bitsPerPixel) + Le32(sample.compression) + Le32(0) + Le32(2835) +
                     Le32(2835) + Le32(0) + Le32(0);
  for (uint32_t mask : sample.masks)
    info += Le32(mask);
  info.resize(headerBytes, '\0');
  std::string palette;
  if (sample.bitsPerPixel == 8)
    for (int i = 0; i < 256; ++i)
      palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2), 0};
  std::string pixels;
  for (int i = 0; i < kHeight; ++i) {
    std::string row = sample.storedRow(sample.topDown ? i : kHeight - 1 - i);
    if (sample.compression == 0 || sample.compression == 3)
      row.resize((row.size() + 3) / 4 * 4, '\0');
    pixels += row;
  }
  if (sample.compression == 1)
    pixels += std::string("\0\1", 2);
  uint32_t offset = static_cast<uint32_t>(14 + info.size() + palette.size());
  std::ofstream out(name, std::ios::binary);
  out << "BM" << Le32(static_cast<uint32_t>(offset + pixels.size())) << Le32(0) << Le32(offset) << info << palette
      << pixels;
}

void ReadWithCodec(const std::string &name) {
  pxcodec::BitmapReader reader(name.c_str(), {});
  std::vector<uint8_t> row(reader.format().rowBytes());
  for (uint32_t y = 0; y < reader.format().height; ++y)
    reader.readRow(row.data());
  benchmark::DoNotOptimize(row.data());
}

void ReadWithQt(const std::string &name) {
  QImage image(QString::fromStdString(name));
  if (image.isNull())
    throw std::runtime_error("Qt cannot read " + name);
  benchmark::DoNotOptimize(image.constBits());
}

std::string Contents(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DecodeAsDib(const std::string &file) {
  constexpr size_t kFileHeaderBytes = 14;
  const auto *bytes = reinterpret_cast<const uint8_t *>(file.data());
  QImage image = pxcodec::DecodeDib({bytes + kFileHeaderBytes, file.size() - kFileHeaderBytes}, {}).image;
  benchmark::DoNotOptimize(image.constBits());
}

void DecodeWithQtFromMemory(const std::string &file) {
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar *>(file.data()), static_cast<int>(file.size()), "BMP"))
    throw std::runtime_error("Qt cannot read the bitmap");
  benchmark::DoNotOptimize(image.constBits());
}

using Reading = void (*)(const std::string &);

const std::pair<const char *, Reading> kFileReaders[] = {{"codec", ReadWithCodec}, {"qt", ReadWithQt}};
const std::pair<const char *, Reading> kMemoryReaders[] = {{"dib", DecodeAsDib}, {"qt-memory", DecodeWithQtFromMemory}};

void Read(const std::string &reader, const std::string &name) {
  for (const auto &[known, read] : kFileReaders)
    if (reader == known)
      return read(name);
  for (const auto &[known, read] : kMemoryReaders)
    if (reader == known)
      return read(Contents(name));
  throw std::runtime_error("no reader " + reader);
}

void Register(const char *reader, const Sample &sample, std::function<void(benchmark::State &)> run) {
  benchmark::RegisterBenchmark((std::string(reader) + "/" + sample.name).c_str(), std::move(run))
      ->Unit(benchmark::kMillisecond);
}

void RegisterBenchmarks(const std::string &folder) {
  for (const Sample &sample : Samples()) {
    std::string name = folder + "/" + sample.name + ".bmp";
    for (const auto &fileReader : kFileReaders)
      Register(fileReader.first, sample, [name, read = fileReader.second](benchmark::State &state) {
        for (auto _ : state)
          read(name);
      });
    // The bytes are in memory before the clock starts, as a metafile record's are.
    for (const auto &memoryReader : kMemoryReaders)
      Register(memoryReader.first, sample, [name, read = memoryReader.second](benchmark::State &state) {
        std::string file = Contents(name);
        for (auto _ : state)
          read(file);
      });
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-samples") == 0) {
    for (const Sample &sample : Samples())
      WriteSample(sample, std::string(argv[2]) + "/" + sample.name + ".bmp");
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--read") == 0) {
    Read(argv[2], argv[3]);
    return 0;
  }
  const char *prefix = "--samples=";
  if (argc < 2 || std::strncmp(argv[1], prefix, std::strlen(prefix)) != 0) {
    std::fprintf(stderr, "usage: %s --write-samples FOLDER | --samples=FOLDER [benchmark flags] | --read READER FILE\n",
                 argv[0]);
    return 2;
  }
  RegisterBenchmarks(argv[1] + std::strlen(prefix));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
