// Where the parts of a strip's JPEG file lie: the headers libjpeg wrote up to the end of the scan
// header, the picture height in the frame header, and the entropy-coded data before the end marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pxcodec {

struct JpegStripFile {
  size_t heightAt = 0;  // the two bytes of the frame header's height
  size_t dataBegin = 0; // the end of the headers
  size_t dataEnd = 0;   // where the end marker starts
};

// Finds the parts of a baseline JPEG that libjpeg wrote with one scan.
JpegStripFile FindStripParts(const std::vector<uint8_t> &jpeg);

} // namespace pxcodec
