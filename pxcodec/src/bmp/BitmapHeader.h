// The headers of a Windows or OS/2 bitmap, read and checked before any pixel is touched: the picture's
// size and orientation, how its pixels are stored, the colour masks, the colour table and where the
// pixel data starts. A bitmap file opens with a file header that says where its pixels are; a DIB, as
// metafile records carry one, opens with the info header and keeps its pixels after its colour table.
#pragma once

#include "ByteSource.h"
#include "CodecSettings.h"
#include "Picture.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

enum class BitmapEncoding : uint8_t {
  Indexed,   // 1, 2, 4 or 8 bits, an index into the palette per pixel
  Bgr24,     // 24 bits: blue, green, red
  BitFields, // 16 or 32 bits split by the channel masks (also the default 16- and 32-bit layouts)
  Rle4,      // run-length coded palette indices
  Rle8,
  Rle24,     // OS/2 run-length coded blue, green, red
  Jpeg,      // a whole JPEG or PNG file as the pixel data, which only DIBs may hold
  Png,
};

struct ChannelMasks {
  uint32_t red = 0, green = 0, blue = 0;
  uint32_t alpha = 0; // 0 when the pixels carry no alpha
  // A V4 or V5 header gives the alpha mask, so the channel is meant even where every pixel is
  // transparent; other alpha may have been left zero by its writer.
  bool alphaDeclared = false;
};

struct BitmapHeader {
  const char *name = "BMP"; // what messages call the bitmap
  uint32_t width = 0;
  uint32_t height = 0;
  bool topDown = false;
  uint16_t bitsPerPixel = 0;
  BitmapEncoding encoding = BitmapEncoding::Bgr24;
  ChannelMasks masks;        // BitFields only
  std::vector<Rgba> palette; // Indexed and Rle4/Rle8: the colours stored, at most one for each index
  // A DIB whose colour table indexes the logical palette of the metafile: the table's entries.
  std::vector<uint16_t> paletteIndexes;
  uint64_t pixelOffset = 0;
  uint64_t stride = 0;       // bytes of one stored row of an uncompressed bitmap
  uint32_t imageBytes = 0;   // the size of the pixel data as the header gives it; 0 when not given
  uint32_t pixelsPerMetreX = 0;
  uint32_t pixelsPerMetreY = 0;
  // A V5 header's embedded colour profile: where it lies in the file and its size; 0 when none.
  uint64_t profileOffset = 0;
  uint32_t profileBytes = 0;

  bool compressed() const;
  bool embedded() const;
  // Bytes of one stored row that hold pixels, without the padding.
  uint64_t usedRowBytes() const;
};

// What the colour table of a DIB holds; the metafile record that carries the DIB says which.
enum class DibColours : uint8_t {
  Rgb,            // colours
  PaletteIndexes, // 16-bit indexes into the logical palette
};

// Where the bitmaps inside metafiles part from the format's rules, as the Windows graphics interface
// draws them, the caller may choose to follow them. The defaults are the format's rules.
struct BitmapLeniency {
  // Run-length codes may run or move past the picture's edges, whose pixels are dropped, and may stop
  // before its end; the pixels they leave out take colour 0 instead of being transparent.
  bool forgivingRunLengths = false;
};

// The masks of 16-bit (5 bits a channel) and 32-bit (8 bits a channel) pixels stored without any.
ChannelMasks DefaultMasks(uint16_t bitsPerPixel);

// True for the size of a header a DIB may have: OS/2 1.x's or a Windows one. The OS/2 2.x headers
// that bitmap files may have are not the Windows graphics interface's.
bool IsDibHeaderSize(uint32_t bytes);

// Reads and checks the headers of a bitmap file; fails with the status that fits the first fault found.
BitmapHeader ReadBitmapHeader(ByteSource &file, const CodecSettings &settings);

// Reads and checks the headers of a DIB that fills the source, as those of a file are checked. A
// colour table left out or cut short by the pixels that follow it, which some writers store when the
// header leaves the number of colours to the bit count, gives fewer colours (or indexes) than the
// pixels may use.
BitmapHeader ReadDibHeader(ByteSource &dib, DibColours colours, const CodecSettings &settings);

// Fails unless a source of sourceBytes holds the pixel data the header describes, and for run-length
// codes unless it is large enough to be believed. The bitmap reader checks every header so.
void CheckPixelData(const BitmapHeader &header, uint64_t sourceBytes);

} // namespace pxcodec
