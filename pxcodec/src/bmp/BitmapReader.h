// Reads a Windows or OS/2 bitmap row by row, top to bottom, whatever order and encoding it stores its
// rows in: a bitmap file, or a bitmap whose headers the caller has read, such as a DIB in memory.
// Everything that can fail without reading the whole picture is checked when the reader is made, so
// that an encoder never writes half a picture: the headers, the size of the pixel data and, where the
// picture needs them, its palette indices and its run-length codes.
#pragma once

#include "BitmapBitFields.h"
#include "BitmapHeader.h"
#include "BitmapRle.h"
#include "BitmapStoredRows.h"
#include "ByteSource.h"
#include "InputFile.h"
#include "Picture.h"
#include "SrgbConversion.h"

#include <cstdint>
#include <optional>

namespace pxcodec {

class BitmapReader {
public:
  // Reads a bitmap file by the format's rules, and the metadata it carries (BitmapMetadata.h).
  BitmapReader(const char *path, const CodecSettings &settings);
  // Reads the bitmap a header describes from a source that outlives the reader. A palette picture's
  // header needs one colour at least; pixels that use colours beyond its palette fail as in a file.
  BitmapReader(ByteSource &source, BitmapHeader header, const BitmapLeniency &leniency);

  // Palette pictures give Indexed8; others give Rgb24, or Rgba32 when the picture has transparency: an
  // alpha channel that is not all full (nor all zero, unless the header declares the alpha mask), or
  // pixels that run-length codes leave undefined (those are transparent).
  const PictureFormat &format() const { return format_; }

  // From here on the palette and the rows are in sRGB: the colours the metadata declares (a profile,
  // or a PNG's gamma) are converted, for a destination that cannot carry them, and leave the metadata.
  // A profile lcms2 cannot use leaves the pixels as stored.
  void convertToSrgb();

  // Keeps the metadata the caller chose for the file an encoder writes: all, the colours only, or none,
  // the pixels then converted into sRGB.
  void keepMetadata(KeptMetadata kept);

  // The next row, top to bottom, in format().layout.
  void readRow(uint8_t *pixels);
  // Goes back (or on) to row y, 0 being the top, for encoders that pass over the picture twice or look
  // at a few rows first.
  void rewind(uint32_t y = 0) { nextRow_ = y; }

private:
  void start(const BitmapLeniency &leniency);
  void chooseLayout();
  void checkEveryIndex();
  bool alphaMatters();
  void convertStoredRow(uint32_t y, uint8_t *pixels, PixelLayout layout);
  void convertRleRow(uint32_t y, uint8_t *pixels);

  std::optional<InputFile> file_; // when the reader opened the bitmap itself
  ByteSource &source_;
  BitmapHeader header_;
  PictureFormat format_;
  std::optional<BitmapStoredRows> storedRows_;
  std::optional<BitFieldsUnpacker> bitFields_;
  std::optional<RleRows> rle_;
  std::vector<uint8_t> rleRow_, rleDefined_; // the run-length coded row being converted
  std::optional<SrgbConversion> srgb_;
  uint32_t nextRow_ = 0;
};

} // namespace pxcodec
