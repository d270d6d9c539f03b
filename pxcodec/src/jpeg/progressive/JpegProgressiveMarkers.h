// The marker segments of a progressive JPEG of spectral-selection scans, as bytes: the headers
// before the first scan, and each scan's tables and header.
#pragma once

#include "JpegSettings.h"
#include "JpegStripLayout.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

// Start of image, the JFIF header with the picture's resolution, then the metadata segments given
// as bytes, the quantisation tables (chroma's for colour only) and the progressive frame header.
std::vector<uint8_t> JpegProgressiveHeaders(const JpegPicture &picture, const JpegStripLayout &layout,
                                            const std::vector<uint8_t> &metadata, const JpegQuantSteps &steps);

// A DC scan (every component; table 0 for luminance, 1 for chroma) or a band of one component's AC
// in slot 0: its Huffman tables, its restart interval and its header.
std::vector<uint8_t> JpegDcScanHeader(const JpegStripLayout &layout, const JHUFF_TBL &luminance,
                                      const JHUFF_TBL *chroma);
std::vector<uint8_t> JpegAcScanHeader(const JpegStripLayout &layout, int component, int first, int last,
                                      const JHUFF_TBL &table);

inline constexpr uint8_t kJpegEndOfImage[] = {0xFF, 0xD9};

} // namespace pxcodec
