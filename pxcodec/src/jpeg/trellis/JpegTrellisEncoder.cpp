#include "JpegTrellisEncoder.h"

#include "JpegFileDestination.h"
#include "JpegTrellisCompressor.h"

namespace pxcodec {

void EncodeTrellisJpeg(JpegBitmapRows &rows, const std::vector<JpegMarker> &markers, OutputFile &file,
                       const JpegTrellisSettings &settings, unsigned threads) {
  JpegFileDestination destination(file);
  JpegTrellisCompressor compressor(destination.manager());
  JpegTrellisJob job;
  job.picture = rows.picture();
  job.readRow = [&](uint32_t y, uint8_t *row) {
    rows.rewind(y);
    rows.read(row);
  };
  job.settings = settings;
  job.markers = &markers;
  job.threads = threads;
  compressor.compress(job);
}

} // namespace pxcodec
