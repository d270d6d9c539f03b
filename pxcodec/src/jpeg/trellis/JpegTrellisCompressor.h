// A libjpeg compressor fed with coefficients made here: each block's own forward DCT, quantised by
// the trellis (on several threads, MCU row by MCU row) against the code lengths that a first look at
// a quarter of the picture's MCU rows gives, handed to libjpeg's coefficient interface, which writes progressive scans with optimised
// Huffman tables. Every libjpeg call goes through the error guard, so libjpeg's errors come out as
// CodecError.
#pragma once

#include "JpegErrors.h"
#include "JpegMcuRowPlanes.h"
#include "JpegMemoryDestination.h"
#include "JpegMetadataMarkers.h"
#include "JpegSettings.h"
#include "JpegTrellis.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

// Code lengths the trellis counts bits with: luminance, chroma.
using JpegTrellisLengths = std::array<JpegCodeLengths, 2>;

// Reads row y (0 = top) of the picture into row; rows are asked for in any order.
using JpegRowReader = std::function<void(uint32_t y, uint8_t *row)>;

struct JpegTrellisJob {
  JpegPicture picture;
  JpegRowReader readRow;
  JpegTrellisSettings settings;
  const std::vector<JpegMarker> *markers = nullptr; // written after the JFIF header
  unsigned threads = 1;                             // only changes the speed, never the file
};

// One MCU row's quantised blocks, component by component, block row after block row.
using JpegQuantisedMcuRow = std::array<std::vector<std::array<JCOEF, DCTSIZE2>>, MAX_COMPONENTS>;

// What quantises the blocks of each component: its table and the bit costs its trellis weighs (null
// to round).
struct JpegQuantisers {
  std::array<JpegQuantiser, MAX_COMPONENTS> byComponent{};
};

// A progressive scan script; no scans for libjpeg's own (jpeg_simple_progression).
struct JpegScanScript {
  const jpeg_scan_info *scans = nullptr;
  int count = 0;
};

class JpegTrellisCompressor {
public:
  JpegTrellisCompressor();
  ~JpegTrellisCompressor();
  JpegTrellisCompressor(const JpegTrellisCompressor &) = delete;
  JpegTrellisCompressor &operator=(const JpegTrellisCompressor &) = delete;

  // The JPEG file of the job's picture.
  std::vector<uint8_t> compress(const JpegTrellisJob &job);

private:
  void configure(const JpegTrellisJob &job, const JpegScanScript &script);
  JpegScanScript smallestScript(const JpegTrellisJob &job, JpegMcuRowPlanes &planes, const JpegQuantisers &quantisers);
  std::vector<uint8_t> finish(const JpegTrellisJob &job);
  void requestArrays(const JpegMcuRowPlanes &shape);
  void store(const JpegMcuRowPlanes &shape, uint32_t mcuRow, const JpegQuantisedMcuRow &quantised);

  JpegErrorManager errors_;
  JpegMemoryDestination destination_;
  jpeg_compress_struct info_{};
  std::array<jvirt_barray_ptr, MAX_COMPONENTS> arrays_{};
};

} // namespace pxcodec
