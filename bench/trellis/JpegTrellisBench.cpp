// Times the per-block work of the trellis JPEG encoder on one thread: each MCU row's planes (colour
// transform and chroma subsampling), each block's forward DCT and its trellis quantisation, as the
// encoder does them for a bitmap, with the tables and chroma the encoder would choose and the code
// lengths of libjpeg's standard Huffman tables. Prints, for each bitmap, the megapixels a second of the
// fastest of several passes over the whole picture and a hash of every quantised value, so that two
// builds can be checked to quantise alike.
//   jpeg-trellis-bench PASSES BITMAP...
#include "BitmapReader.h"
#include "JpegBitmapRows.h"
#include "JpegChromaDetail.h"
#include "JpegMcuRowPlanes.h"
#include "JpegQuantTables.h"
#include "JpegSettings.h"
#include "JpegTrellis.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using namespace pxcodec;

// The whole picture's rows, one after another, and what the encoder would make of it.
struct Bitmap {
  JpegPicture picture;
  std::vector<uint8_t> rows;
};

Bitmap ReadBitmap(const char *path) {
  CodecSettings settings;
  BitmapReader reader(path, settings);
  reader.convertToSrgb();
  JpegBitmapRows rows(reader);
  rows.keepFullChroma(ChooseJpegChroma(rows).full);
  Bitmap bitmap{rows.picture(), {}};
  bitmap.rows.resize(bitmap.picture.rowBytes() * bitmap.picture.height);
  for (uint32_t y = 0; y < bitmap.picture.height; ++y)
    rows.read(bitmap.rows.data() + y * bitmap.picture.rowBytes());
  return bitmap;
}

// Quantisation tables and bit costs, luminance then chroma.
struct Tables {
  uint16_t steps[2][DCTSIZE2];
  JpegBitCosts costs[2];
};

Tables MakeTables(const Bitmap &bitmap) {
  jpeg_error_mgr errors;
  jpeg_compress_struct info{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // The defaults bring the standard's Huffman tables.
  info.in_color_space = JCS_RGB;
  info.input_components = 3;
  jpeg_set_defaults(&info);
  JpegQuantSteps steps = TrellisQuantSteps(kDefaultJpegQuality, bitmap.picture);
  Tables tables;
  std::copy(steps.luminance.begin(), steps.luminance.end(), tables.steps[0]);
  std::copy(steps.chroma.begin(), steps.chroma.end(), tables.steps[1]);
  for (int table = 0; table < 2; ++table) {
    tables.costs[table] = MakeBitCosts(CodeLengthsOf(*info.ac_huff_tbl_ptrs[table]), JpegTrellisSettings{}.lambda);
  }
  jpeg_destroy_compress(&info);
  return tables;
}

// A digest of a block's values, cheap beside the work timed.
uint64_t Digest(const JCOEF *block) {
  uint64_t words[DCTSIZE2 * sizeof(JCOEF) / sizeof(uint64_t)];
  std::memcpy(words, block, sizeof words);
  uint64_t digest = 0;
  for (size_t i = 0; i < std::size(words); ++i)
    digest += words[i] * (0x9E3779B97F4A7C15u + 2 * i);
  return digest;
}

// One pass over the picture; returns the hash of the quantised values.
uint64_t QuantisePicture(const Bitmap &bitmap, const Tables &tables, JpegMcuRowPlanes &planes) {
  uint64_t hash = 14695981039346656037u; // FNV-1a over the blocks' digests
  size_t rowBytes = bitmap.picture.rowBytes();
  std::vector<std::array<JCOEF, DCTSIZE2>> blocks;
  for (uint32_t mcuRow = 0; mcuRow < planes.mcuRows(); ++mcuRow) {
    uint32_t top = mcuRow * planes.mcuHeight();
    planes.load(bitmap.rows.data() + top * rowBytes, std::min(planes.mcuHeight(), bitmap.picture.height - top));
    for (int c = 0; c < planes.components(); ++c) {
      int table = c == 0 ? 0 : 1;
      JpegQuantiser quantiser{tables.steps[table], &tables.costs[table]};
      int across = planes.blocksAcross(c);
      // A row of blocks quantised into memory, as the encoder keeps them, then hashed.
      for (int blockRow = 0; blockRow < across; ++blockRow) {
        blocks.resize(planes.mcusPerRow() * uint32_t(across));
        for (uint32_t x = 0; x < blocks.size(); ++x)
          QuantiseBlock(ForwardDct(planes.block(c, x, uint32_t(blockRow))), quantiser, blocks[x].data());
        for (const auto &block : blocks)
          hash = (hash ^ Digest(block.data())) * 1099511628211u;
      }
    }
  }
  return hash;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: jpeg-trellis-bench PASSES BITMAP...\n");
    return 2;
  }
  int passes = std::max(1, std::atoi(argv[1]));
  for (int i = 2; i < argc; ++i) {
    Bitmap bitmap = ReadBitmap(argv[i]);
    Tables tables = MakeTables(bitmap);
    JpegMcuRowPlanes planes(bitmap.picture);
    double fastest = 0;
    uint64_t hash = 0;
    for (int pass = 0; pass < passes; ++pass) {
      auto start = std::chrono::steady_clock::now();
      hash = QuantisePicture(bitmap, tables, planes);
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      fastest = pass == 0 ? seconds : std::min(fastest, seconds);
    }
    double megapixels = double(bitmap.picture.width) * bitmap.picture.height / 1e6;
    std::printf("%s %s %.1f %016llx\n", argv[i], bitmap.picture.fullChroma ? "4:4:4" : "4:2:0", megapixels / fastest,
                static_cast<unsigned long long>(hash));
  }
  return 0;
}
