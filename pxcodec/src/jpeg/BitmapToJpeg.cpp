#include "BitmapToJpeg.h"

#include "BitmapReader.h"
#include "JpegBitmapRows.h"
#include "JpegChromaDetail.h"
#include "JpegMetadataMarkers.h"
#include "JpegQuantTables.h"
#include "JpegStripEncoder.h"
#include "JpegStripPlan.h"
#include "JpegTrellisEncoder.h"
#include "OrderedPool.h"
#include "OutputFile.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 8;
// The trellis encoder's tables at two steps finer than the quality asked for keep the SSIM that
// libjpeg's tables give at that quality, once the trellis has traded some of it for bytes.
constexpr int kTrellisQualityLift = 2;

} // namespace

void EncodeBitmapAsJpeg(const char *input, const char *output, const CodecSettings &settings,
                        const JpegEncoderSettings &encoder) {
  BitmapReader bitmap(input, settings);
  bitmap.keepMetadata(settings.metadata);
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
    int quality = encoder.quality + kTrellisQualityLift + chroma.trellisQualityOffset;
    EncodeTrellisJpeg(rows, markers, file, {TrellisQuantSteps(std::clamp(quality, 1, 100))}, encoder.threads);
  } else {
    EncodeJpegInStrips(rows, plan, encoder.threads, encoder.quality, markers, file);
  }
  file.commit();
}

void ConvertBitmapToJpeg(const char *input, const char *output, const CodecSettings &settings) {
  JpegEncoderSettings encoder;
  encoder.threads = settings.threadsFor(kMaxThreads);
  encoder.quality = settings.jpegQuality;
  EncodeBitmapAsJpeg(input, output, settings, encoder);
}

} // namespace pxcodec
