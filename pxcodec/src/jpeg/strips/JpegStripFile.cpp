#include "JpegStripFile.h"

#include "CodecError.h"

namespace pxcodec {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kBaselineFrame = 0xC0;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr size_t kMarkerBytes = 2;
constexpr size_t kHeightInFrame = 3; // after the segment's length and the sample precision

[[noreturn]] void FailToSplit() { Fail(PXCODEC_ERROR_INTERNAL, "libjpeg wrote a strip of an unexpected form"); }

} // namespace

JpegStripFile FindStripParts(const std::vector<uint8_t> &jpeg) {
  size_t size = jpeg.size();
  if (size < 2 * kMarkerBytes || jpeg[0] != kMarker || jpeg[1] != kStartOfImage || jpeg[size - 2] != kMarker ||
      jpeg[size - 1] != kEndOfImage)
    FailToSplit();
  JpegStripFile parts;
  parts.dataEnd = size - kMarkerBytes;
  for (size_t at = kMarkerBytes; at + 2 * kMarkerBytes <= parts.dataEnd;) {
    if (jpeg[at] != kMarker)
      FailToSplit();
    uint8_t marker = jpeg[at + 1];
    size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    size_t end = at + kMarkerBytes + length;
    if (end > parts.dataEnd)
      FailToSplit();
    if (marker == kBaselineFrame && length >= kHeightInFrame + 2)
      parts.heightAt = at + kMarkerBytes + kHeightInFrame;
    if (marker == kStartOfScan) {
      if (parts.heightAt == 0)
        FailToSplit();
      parts.dataBegin = end;
      return parts;
    }
    at = end;
  }
  FailToSplit();
}

} // namespace pxcodec
