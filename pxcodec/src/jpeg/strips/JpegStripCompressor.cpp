#include "JpegStripCompressor.h"

namespace pxcodec {
namespace {

constexpr size_t kExpectedCompression = 4; // a photograph's rows to its JPEG's bytes, at least

void UseTable(jpeg_compress_struct &info, JHUFF_TBL *&slot, const std::optional<JHUFF_TBL> &table) {
  if (!table)
    return;
  if (!slot)
    slot = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&info));
  *slot = *table;
}

void UseTables(jpeg_compress_struct &info, const JpegHuffmanTables &tables) {
  for (int number = 0; number < NUM_HUFF_TBLS; ++number) {
    UseTable(info, info.dc_huff_tbl_ptrs[number], tables.dc[number]);
    UseTable(info, info.ac_huff_tbl_ptrs[number], tables.ac[number]);
  }
}

} // namespace

JpegStripCompressor::~JpegStripCompressor() { jpeg_destroy_compress(&info_); }

void JpegStripCompressor::create() {
  info_.err = PrepareJpegErrors(errors_);
  CallJpeg(errors_, [&] { jpeg_create_compress(&info_); });
  info_.dest = destination_.manager();
}

std::vector<uint8_t> JpegStripCompressor::compress(const JpegPicture &strip, const uint8_t *rows,
                                                   uint32_t restartInterval, int quality,
                                                   const JpegHuffmanTables *tables) {
  if (info_.mem == nullptr)
    create();
  rows_.resize(strip.height);
  for (uint32_t y = 0; y < strip.height; ++y)
    // libjpeg takes rows as writable pointers but only reads them.
    rows_[y] = const_cast<JSAMPROW>(rows + y * strip.rowBytes());
  destination_.expect(strip.rowBytes() * strip.height / kExpectedCompression);
  CallJpeg(errors_, [&] {
    ConfigureJpeg(info_, strip, quality);
    info_.restart_interval = restartInterval;
    if (tables)
      UseTables(info_, *tables);
    jpeg_start_compress(&info_, TRUE);
    jpeg_write_scanlines(&info_, rows_.data(), strip.height);
    jpeg_finish_compress(&info_);
  });
  return destination_.take();
}

} // namespace pxcodec
