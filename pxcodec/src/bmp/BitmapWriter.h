// Writes a picture as a bottom-up Windows bitmap: 8 bits with a palette, 24 bits, or 32 bits with
// alpha behind a BITMAPV5HEADER, which also holds a colour profile; the picture's metadata after the
// pixels (BitmapMetadata.h). Rows may come in any order; each goes to its place in the file, so
// a top-down decoder streams into the bottom-up file without holding the picture.
#pragma once

#include "OutputFile.h"
#include "CodecSettings.h"
#include "Picture.h"
#include "SrgbConversion.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pxcodec {

// BMP rows are blue, green, red (, alpha); the picture's are red first. Palette indices are copied.
void ToBitmapOrder(PixelLayout layout, const uint8_t *from, uint8_t *to, uint32_t width);

// Where a bitmap goes: a file, written atomically, or bytes in memory, for a picture that another
// format embeds.
struct BitmapDestination {
  BitmapDestination(const char *path) : path(path) {}
  BitmapDestination(std::vector<uint8_t> &memory) : memory(&memory) {}

  const char *path = nullptr;
  std::vector<uint8_t> *memory = nullptr;
};

class BitmapWriter {
public:
  // The format's metadata goes into the file as far as kept allows; when none is to be kept, the pixels
  // (or the palette) are converted into sRGB from the colours it declares on their way into the file.
  BitmapWriter(const BitmapDestination &destination, const PictureFormat &format,
               KeptMetadata kept = KeptMetadata::All);

  // Row y (0 = top) in the layout of the format given at construction.
  void writeRow(uint32_t y, const uint8_t *pixels);
  // Row y with its bytes already in the file's order: palette indices, or blue, green, red (, alpha).
  // Lets a decoder that can produce that order skip the conversion writeRow makes.
  void writeFileOrderRow(uint32_t y, const uint8_t *pixels);
  // Pixels [x, x + count) of row y in the file's order, written straight to their place: lets a
  // decoder that turns the picture fill the bitmap a strip of columns at a time.
  void writeFileOrderSpan(uint32_t y, uint32_t x, const uint8_t *pixels, uint32_t count);
  // Metadata a decoder finds after the pixels (the text chunks that end a PNG), written at commit();
  // a colour profile must come with the format.
  void addLateMetadata(PictureMetadata more);
  // Publishes the file, or leaves the memory holding it whole; fails, leaving no file, unless as many
  // pixels were written as the picture has.
  void commit();

private:
  // The place of row y in the block of rows waiting to be written; a row that does not join the
  // block writes the block out first and starts a new one.
  uint8_t *slotForRow(uint32_t y);
  void flushBlock();
  void prepareSrgb();
  void writeAt(uint64_t offset, const void *bytes, size_t count);

  PictureFormat format_;
  std::optional<OutputFile> file_; // the bitmap goes into *memory_ when there is none
  std::vector<uint8_t> *memory_ = nullptr;
  KeptMetadata kept_;
  std::optional<SrgbConversion> srgb_; // file-order pixels into sRGB, when none of the metadata is kept
  uint64_t pixelOffset_ = 0;
  size_t stride_ = 0;
  // A window of blockCapacity_ file rows starting at blockBase_, of which [blockBegin_, blockEnd_)
  // are filled and wait to be written in one go.
  std::vector<uint8_t> block_;
  uint32_t blockCapacity_ = 0;
  uint32_t blockBase_ = 0;
  uint32_t blockBegin_ = 0;
  uint32_t blockEnd_ = 0;
  bool ascending_ = false;
  uint64_t pixelsWritten_ = 0;
};

} // namespace pxcodec
