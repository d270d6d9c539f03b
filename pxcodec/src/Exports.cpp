#include "BitmapToJpeg.h"
#include "BitmapToPng.h"
#include "BitmapToWmf.h"
#include "CodecError.h"
#include "CodecSettings.h"
#include "JpegToBitmap.h"
#include "PngToBitmap.h"
#include "WmfToBitmap.h"
#include "UsableCpus.h"
#include "pxcodec.h"

#include <algorithm>

namespace {

// What the calling thread set for its later conversions. Each conversion takes a copy when it starts
// and passes it down; nothing inside the library reads these.
thread_local pxcodec::CodecSettings callerSettings;

using Conversion = void (*)(const char *, const char *, const pxcodec::CodecSettings &);

int Run(Conversion conversion, const char *input, const char *output) noexcept {
  const pxcodec::CodecSettings settings = callerSettings;
  return pxcodec::RunConversion([&] {
    if (input == nullptr || output == nullptr || *input == '\0' || *output == '\0')
      pxcodec::Fail(PXCODEC_ERROR_INPUT, "a file name is missing");
    conversion(input, output, settings);
  });
}

} // namespace

extern "C" {

int JPEGToBitmap(const char *input, const char *output) {
  return Run(pxcodec::ConvertJpegToBitmap, input, output);
}

int PNGFileToBitmap(const char *input, const char *output) {
  return Run(pxcodec::ConvertPngToBitmap, input, output);
}

int WMFToBitmap(const char *input, const char *output) {
  return Run(pxcodec::ConvertWmfToBitmap, input, output);
}

int BitmapToJPEG(const char *input, const char *output) {
  return Run(pxcodec::ConvertBitmapToJpeg, input, output);
}

int BitmapFileToPNG(const char *input, const char *output) {
  return Run(pxcodec::ConvertBitmapToPng, input, output);
}

int BitmapToWMF(const char *input, const char *output) {
  return Run(pxcodec::ConvertBitmapToWmf, input, output);
}

void PxCodecSetThreads(unsigned threads) { callerSettings.threads = threads; }

unsigned PxCodecUsableCpus(void) { return pxcodec::UsableCpus(); }

void PxCodecSetPixelLimit(unsigned long long pixels) { callerSettings.pixelLimit = pixels; }

void PxCodecSetMemoryLimit(unsigned long long bytes) { callerSettings.memoryLimit = bytes; }

void PxCodecSetMetadata(int kept) {
  switch (kept) {
  case PXCODEC_KEEP_COLOUR_PROFILE: callerSettings.metadata = pxcodec::KeptMetadata::Colour; break;
  case PXCODEC_KEEP_NO_METADATA: callerSettings.metadata = pxcodec::KeptMetadata::None; break;
  default: callerSettings.metadata = pxcodec::KeptMetadata::All; break;
  }
}
void PxCodecSetJpegQuality(int quality) { callerSettings.jpegQuality = std::clamp(quality, 1, 100); }

void PxCodecSetPngEffort(unsigned effort) { callerSettings.pngEffort = std::min(effort, pxcodec::kStrongestPngEffort); }

} // extern "C"
