#include "BitmapToJpeg.h"

#include "BitmapReader.h"
#include "JpegBitmapRows.h"
#include "JpegChromaDetail.h"
#include "JpegMetadataMarkers.h"
#include "JpegStripEncoder.h"
#include "JpegStripPlan.h"
#include "JpegTrellisEncoder.h"
#include "OrderedPool.h"
#include "OutputFile.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 8;

} // namespace

void EncodeBitmapAsJpeg(const char *input, const char *output, const CodecSettings &settings,
                        const JpegEncoderSettings &encoder) {
  BitmapReader bitmap(input, settings);
  // A JPEG carries a profile but not a PNG's gamma: that is applied to the pixels.
  if (bitmap.format().metadata.iccProfile.empty() && DeclaresOtherColours(bitmap.format().metadata))
    bitmap.convertToSrgb();
  JpegBitmapRows rows(bitmap);
  CheckJpegSize(rows.picture());
  JpegChromaChoice chroma = ChooseJpegChroma(rows);
  rows.keepFullChroma(chroma.full);
  JpegStripPlan plan = PlanJpegStrips(rows.picture(), encoder.stripPixels);
  std::vector<JpegMarker> markers = JpegMetadataMarkers(bitmap.format().metadata, rows.picture().rowComponents == 1 ? 1 : 3);
  OutputFile file(output);
  if (plan.coefficientBytes() <= encoder.coefficientBudget) {
    JpegTrellisSettings trellis = encoder.trellis;
    trellis.quality = std::clamp(trellis.quality + chroma.qualityOffset, 1, 100);
    EncodeTrellisJpeg(rows, markers, file, trellis);
  } else {
    EncodeJpegInStrips(rows, plan, encoder.threads, markers, file);
  }
  file.commit();
}

void ConvertBitmapToJpeg(const char *input, const char *output, const CodecSettings &settings) {
  JpegEncoderSettings encoder;
  encoder.threads = settings.threadsFor(kMaxThreads);
  EncodeBitmapAsJpeg(input, output, settings, encoder);
}

} // namespace pxcodec
