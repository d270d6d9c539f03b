#include "BitmapToJpeg.h"

#include "BitmapReader.h"
#include "JpegBitmapRows.h"
#include "JpegCompression.h"
#include "JpegStripEncoder.h"
#include "JpegStripPlan.h"
#include "OrderedPool.h"
#include "OutputFile.h"
#include "ThreadBudget.h"

#include <vector>

namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 8;

void EncodeProgressive(JpegBitmapRows &rows, OutputFile &file) {
  JpegCompression jpeg(file);
  jpeg.start(rows.picture());
  std::vector<uint8_t> row(rows.picture().rowBytes());
  for (uint32_t y = 0; y < rows.picture().height; ++y) {
    rows.read(row.data());
    jpeg.writeRow(row.data());
  }
  jpeg.finish();
}

} // namespace

unsigned DefaultJpegThreads() { return ThreadsFor(kMaxThreads); }

void EncodeBitmapAsJpeg(const char *input, const char *output, const JpegEncoderSettings &settings) {
  BitmapReader bitmap(input);
  JpegBitmapRows rows(bitmap);
  CheckJpegSize(rows.picture());
  JpegStripPlan plan = PlanJpegStrips(rows.picture(), settings.stripPixels);
  OutputFile file(output);
  if (plan.coefficientBytes() <= settings.coefficientBudget)
    EncodeProgressive(rows, file);
  else
    EncodeJpegInStrips(rows, plan, settings.threads, file);
  file.commit();
}

void ConvertBitmapToJpeg(const char *input, const char *output) {
  JpegEncoderSettings settings;
  settings.threads = DefaultJpegThreads();
  EncodeBitmapAsJpeg(input, output, settings);
}

} // namespace pxcodec
