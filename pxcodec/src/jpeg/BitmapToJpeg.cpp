#include "BitmapToJpeg.h"

#include "BitmapReader.h"
#include "JpegBitmapRows.h"
#include "JpegChromaDetail.h"
#include "JpegMetadataMarkers.h"
#include "JpegQuantTables.h"
#include "JpegProgressiveEncoder.h"
#include "OutputFile.h"


namespace pxcodec {
namespace {

constexpr unsigned kMaxThreads = 8;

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
  std::vector<JpegMarker> markers = JpegMetadataMarkers(bitmap.format().metadata, rows.picture().rowComponents == 1 ? 1 : 3);
  OutputFile file(output);
  JpegProgressiveSettings progressive{TrellisSettings(encoder.quality, rows.picture()), encoder.stripPixels,
                                      encoder.memoryBudget, file.folder(), encoder.threads};
  EncodeProgressiveJpeg(rows, markers, progressive, file);
  file.commit();
}

void ConvertBitmapToJpeg(const char *input, const char *output, const CodecSettings &settings) {
  JpegEncoderSettings encoder;
  encoder.threads = settings.threadsFor(kMaxThreads);
  encoder.quality = settings.jpegQuality;
  EncodeBitmapAsJpeg(input, output, settings, encoder);
}

} // namespace pxcodec
