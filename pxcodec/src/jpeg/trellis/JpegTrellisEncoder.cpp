#include "JpegTrellisEncoder.h"

#include "JpegTrellisCompressor.h"

namespace pxcodec {

void EncodeTrellisJpeg(JpegBitmapRows &rows, const std::vector<JpegMarker> &markers, OutputFile &file,
                       const JpegTrellisSettings &settings, unsigned threads) {
  JpegTrellisJob job;
  job.picture = rows.picture();
  job.readRow = [&](uint32_t y, uint8_t *row) {
    rows.rewind(y);
    rows.read(row);
  };
  job.settings = settings;
  job.markers = &markers;
  job.threads = threads;
  std::vector<uint8_t> jpeg = JpegTrellisCompressor().compress(job);
  file.write(jpeg.data(), jpeg.size());
}

} // namespace pxcodec
