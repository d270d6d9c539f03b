// Writes a whole picture as a progressive JPEG through the trellis compressor. libjpeg holds the whole picture's coefficients, so this is for pictures within the
// encoder's coefficient budget.
#pragma once

#include "JpegBitmapRows.h"
#include "JpegMetadataMarkers.h"
#include "JpegSettings.h"
#include "OutputFile.h"

#include <vector>

namespace pxcodec {

// The markers (metadata segments) follow the JFIF header.
// threads only changes the speed, never the file.
void EncodeTrellisJpeg(JpegBitmapRows &rows, const std::vector<JpegMarker> &markers, OutputFile &file,
                       const JpegTrellisSettings &settings, unsigned threads);

} // namespace pxcodec
