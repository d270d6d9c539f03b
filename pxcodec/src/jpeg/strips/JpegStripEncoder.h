// Writes a picture as a baseline JPEG with Huffman tables made for it, compressed in strips on several
// threads, in memory that does not grow with the picture.
//
// Each strip is compressed as a small JPEG of its own; the strips' entropy-coded data are joined under
// one set of headers with a restart marker between strips, and since each strip is exactly one restart
// interval, DC prediction starts afresh where the decoder expects it. The strips' coefficients are the
// ones a single compression of the whole picture gives: a strip starts on an MCU row, and libjpeg's
// colour conversion, 2x2 chroma averaging and DCT look at no row of another MCU row.
//
// The bitmap is read twice: the first pass compresses each strip with the standard tables and counts
// the symbols its data holds; the second compresses the strips again with the tables made from the
// counts of all strips and writes them, in order.
#pragma once

#include "JpegBitmapRows.h"
#include "JpegMetadataMarkers.h"
#include "JpegStripPlan.h"
#include "OutputFile.h"

namespace pxcodec {

// threads only changes the speed: the file is the same for any number.
// The metadata's marker segments follow the first strip's JFIF header.
// quality: of the encoder's quantisation tables.
void EncodeJpegInStrips(JpegBitmapRows &rows, const JpegStripPlan &plan, unsigned threads, int quality,
                        const std::vector<JpegMarker> &markers, OutputFile &file);

} // namespace pxcodec
