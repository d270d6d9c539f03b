// encode-with-tables TABLES PERCENT IN.bmp OUT.jpg [LAMBDA]: writes the bitmap as the encoder does,
// with its chroma choice, but with the quantisation tables in the file TABLES (64 luminance then 64
// chroma steps at libjpeg's quality 50, natural order, separated by white space) scaled by PERCENT
// (to a tenth: 8.5 is finer than 9) as libjpeg scales its tables, and with the trellis's lambda if
// given. Prints "grey", or "full" or
// "subsampled" for the chroma it chose.
#include "BitmapReader.h"
#include "BitmapToJpeg.h"
#include "CodecError.h"
#include "JpegBitmapRows.h"
#include "JpegChromaDetail.h"
#include "JpegQuantTables.h"
#include "JpegProgressiveEncoder.h"
#include "OutputFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

pxcodec::JpegQuantTable ReadTable(std::istream &in) {
  pxcodec::JpegQuantTable table;
  for (uint16_t &step : table)
    if (!(in >> step) || step == 0)
      throw std::runtime_error("a table needs 64 steps of at least 1");
  return table;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: encode-with-tables TABLES PERCENT IN.bmp OUT.jpg [LAMBDA]\n");
    return 2;
  }
  try {
    std::ifstream tables(argv[1]);
    pxcodec::JpegQuantTable luminance = ReadTable(tables), chroma = ReadTable(tables);
    int permille = static_cast<int>(std::lround(std::strtod(argv[2], nullptr) * 10));
    pxcodec::BitmapReader bitmap(argv[3], {});
    pxcodec::JpegBitmapRows rows(bitmap);
    bool full = pxcodec::ChooseJpegChroma(rows).full;
    rows.keepFullChroma(full);
    pxcodec::OutputFile file(argv[4]);
    pxcodec::JpegProgressiveSettings settings;
    if (argc == 6)
      settings.trellis.lambda = std::strtof(argv[5], nullptr);
    settings.trellis.steps = {pxcodec::ScaleQuantTable(luminance, permille), pxcodec::ScaleQuantTable(chroma, permille)};
    settings.stripPixels = pxcodec::kJpegStripPixels;
    settings.memoryBudget = pxcodec::kJpegMemoryBudget;
    settings.threads = std::thread::hardware_concurrency();
    pxcodec::EncodeProgressiveJpeg(rows, {}, settings, file);
    file.commit();
    std::puts(rows.picture().rowComponents == 1 ? "grey" : full ? "full" : "subsampled");
  } catch (const std::exception &error) {
    std::fprintf(stderr, "encode-with-tables: %s\n", error.what());
    return 1;
  }
}
