#include "BitmapToJpeg.h"

#include "BitmapReader.h"
#include "JpegBitmapRows.h"
#include "JpegChromaDetail.h"
#include "JpegCompression.h"
#include "JpegMetadataMarkers.h"
#include "JpegStripEncoder.h"
#include "JpegStripPlan.h"
#include "OrderedPool.h"
#include "OutputFile.h"

#include <vector>

namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 8;

void EncodeProgressive(JpegBitmapRows &rows, const std::vector<JpegMarker> &markers, OutputFile &file) {
  JpegCompression jpeg(file);
  jpeg.start(rows.picture(), markers);
  std::vector<uint8_t> row(rows.picture().rowBytes());
  for (uint32_t y = 0; y < rows.picture().height; ++y) {
    rows.read(row.data());
    jpeg.writeRow(row.data());
  }
  jpeg.finish();
}

} // namespace

void EncodeBitmapAsJpeg(const char *input, const char *output, const CodecSettings &settings,
                        const JpegEncoderSettings &encoder) {
  BitmapReader bitmap(input, settings);
  JpegBitmapRows rows(bitmap);
  CheckJpegSize(rows.picture());
  rows.keepFullChroma(NeedsFullChroma(rows));
  JpegStripPlan plan = PlanJpegStrips(rows.picture(), encoder.stripPixels);
  std::vector<JpegMarker> markers = JpegMetadataMarkers(bitmap.format().metadata, rows.picture().rowComponents == 1 ? 1 : 3);
  OutputFile file(output);
  if (plan.coefficientBytes() <= encoder.coefficientBudget)
    EncodeProgressive(rows, markers, file);
  else
    EncodeJpegInStrips(rows, plan, encoder.threads, markers, file);
  file.commit();
}

void ConvertBitmapToJpeg(const char *input, const char *output, const CodecSettings &settings) {
  JpegEncoderSettings encoder;
  encoder.threads = settings.threadsFor(kMaxThreads);
  EncodeBitmapAsJpeg(input, output, settings, encoder);
}

} // namespace pxcodec
