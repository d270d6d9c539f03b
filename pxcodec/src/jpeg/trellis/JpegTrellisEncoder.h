// Writes a progressive JPEG from coefficients made here rather than by libjpeg's compressor: each
// block's own forward DCT, quantised by the trellis against the code lengths that a first look at
// the picture's symbols gives, handed to libjpeg's coefficient interface, which writes the scans with
// optimised Huffman tables. libjpeg holds the whole picture's coefficients, so this is for pictures
// within the encoder's coefficient budget.
#pragma once

#include "JpegBitmapRows.h"
#include "JpegMetadataMarkers.h"
#include "JpegSettings.h"
#include "OutputFile.h"

#include <vector>

namespace pxcodec {

// The markers (metadata segments) follow the JFIF header.
void EncodeTrellisJpeg(JpegBitmapRows &rows, const std::vector<JpegMarker> &markers, OutputFile &file,
                       const JpegTrellisSettings &settings);

} // namespace pxcodec
