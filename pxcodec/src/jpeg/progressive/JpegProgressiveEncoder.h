// Writes a picture as a progressive JPEG in memory that does not grow with the picture, on several
// threads. One pass over the bitmap, in strips of MCU rows: each block's DCT and trellis once, the
// quantised blocks kept sparse (in memory up to a budget, the rest in a work file), and the symbols
// of every candidate scan counted. Then the scans whose split packs smallest are chosen, each with
// Huffman tables made from its exact counts, and written strip by strip from the stored blocks,
// every strip a restart interval coded on its own thread.
#pragma once

#include "JpegBitmapRows.h"
#include "JpegMetadataMarkers.h"
#include "JpegSettings.h"
#include "OutputFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pxcodec {

struct JpegProgressiveSettings {
  JpegTrellisSettings trellis;
  uint64_t stripPixels = 0;  // about as many pixels in each strip
  uint64_t memoryBudget = 0; // bytes of stored blocks held in memory; the rest goes to the work file
  std::string workFolder;    // where the work file is made, if it can be
  unsigned threads = 1;      // only changes the speed, never the file
};

// The markers (metadata segments) follow the JFIF header. Reads the rows from wherever they are.
void EncodeProgressiveJpeg(JpegBitmapRows &rows, const std::vector<JpegMarker> &markers,
                           const JpegProgressiveSettings &settings, OutputFile &file);

} // namespace pxcodec
