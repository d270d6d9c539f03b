#include "JpegQuantTables.h"

namespace pxcodec {
namespace {

struct Line {
  double base; // the step of the DC coefficient at quality 50
  double rise; // the step grows by base x rise for each frequency, across and down
};

constexpr Line kLuminance{16, 0.2};
constexpr Line kChroma{17, 0.1};

void AddTable(jpeg_compress_struct &info, int slot, const Line &line, int scale) {
  unsigned table[DCTSIZE2];
  for (int v = 0; v < DCTSIZE; ++v)
    for (int u = 0; u < DCTSIZE; ++u)
      table[v * DCTSIZE + u] = static_cast<unsigned>(line.base * (1 + line.rise * (u + v)) + 0.5);
  jpeg_add_quant_table(&info, slot, table, scale, TRUE);
}

} // namespace

void UseGentleQuantTables(jpeg_compress_struct &info, int quality) {
  int scale = jpeg_quality_scaling(quality);
  AddTable(info, 0, kLuminance, scale);
  AddTable(info, 1, kChroma, scale);
}

} // namespace pxcodec
