// Writes decoded rows into the bitmap turned upright. Without a transposition the rows stream: a
// mirror reverses each row, and a flip only changes where the row goes in the bitmap file. A
// transposition makes the stored rows columns: they are gathered in bands of 16 MiB or so, and
// each band's columns go into the bitmap's rows as spans, so no picture is held whole.
#pragma once

#include "BitmapWriter.h"
#include "ExifOrientation.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pxcodec {

class JpegUprightWriter {
public:
  // The bitmap's format must already have the upright size: the stored one, transposed if need be.
  // A pixel is 1 byte (grey) or 3 (blue, green, red).
  JpegUprightWriter(BitmapWriter &bitmap, Orientation orientation, uint32_t storedWidth, uint32_t storedHeight,
                    size_t bytesPerPixel);

  // Where stored row y (0 = top) goes, in the bitmap file's byte order. Valid for the kStripRows rows
  // that follow the last ones handed over with rowsStored.
  uint8_t *storedRow(uint32_t y);
  // Rows [first, first + count) have been filled; the last of them completes the picture.
  void rowsStored(uint32_t first, uint32_t count);

  static constexpr uint32_t kStripRows = 16;

private:
  void mirror(uint8_t *pixels, uint32_t count) const;
  void writeUpright(uint32_t y, uint8_t *row);
  void writeBandAsColumns(uint32_t end);

  BitmapWriter &bitmap_;
  Orientation orientation_;
  uint32_t storedWidth_;
  uint32_t storedHeight_;
  size_t bytesPerPixel_;
  size_t storedRowBytes_;
  // Stored rows gathered before they are written: one at a time, or a band of them when transposing.
  uint32_t bandRows_;
  uint32_t bandFirst_ = 0;
  // The band's rows, with room for a strip that runs beyond its end.
  std::vector<uint8_t> rows_;
  // Columns of the band turned into rows, a few at a time.
  std::vector<uint8_t> columns_;
};

} // namespace pxcodec
