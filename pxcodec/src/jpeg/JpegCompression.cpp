#include "JpegCompression.h"

namespace pxcodec {

JpegCompression::JpegCompression(OutputFile &file) : destination_(file) {
  info_.err = PrepareJpegErrors(errors_);
  CallJpeg(errors_, [&] { jpeg_create_compress(&info_); });
  info_.dest = destination_.manager();
}

JpegCompression::~JpegCompression() { jpeg_destroy_compress(&info_); }

void JpegCompression::start(const JpegPicture &picture, const std::vector<JpegMarker> &markers) {
  CallJpeg(errors_, [&] {
    ConfigureJpeg(info_, picture);
    info_.optimize_coding = TRUE;
    jpeg_simple_progression(&info_);
    jpeg_start_compress(&info_, TRUE);
    WriteJpegMarkers(info_, markers);
  });
}

void JpegCompression::writeRow(const uint8_t *row) {
  // libjpeg takes rows as writable pointers but only reads them.
  JSAMPROW rows[] = {const_cast<JSAMPROW>(row)};
  CallJpeg(errors_, [&] { jpeg_write_scanlines(&info_, rows, 1); });
}

void JpegCompression::finish() {
  CallJpeg(errors_, [&] { jpeg_finish_compress(&info_); });
}

} // namespace pxcodec
