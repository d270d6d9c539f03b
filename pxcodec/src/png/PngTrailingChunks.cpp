#include "PngTrailingChunks.h"

#include "PngErrors.h"
#include "PngMetadataChunks.h"

#include <spng.h>

namespace pxcodec {
namespace {

constexpr uint32_t kPaletteEntryBytes = 3;
constexpr uint32_t kMaxPaletteEntries = 256;

// A second palette changes nothing already decoded, but is held to the rules of the first.
void CheckLatePalette(uint32_t length, const PngHeader &header) {
  if (header.hasPaletteDependants)
    FailPng(SPNG_ECHUNK_POS);
  uint32_t entries = length / kPaletteEntryBytes;
  bool indexed = header.ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
  if (length % kPaletteEntryBytes != 0 || entries == 0 || entries > kMaxPaletteEntries ||
      (indexed && entries > (1u << header.ihdr.bit_depth)))
    FailPng(SPNG_ECHUNK_SIZE);
}

} // namespace

void ReadTrailingChunks(PngChunkReader &chunks, const PngHeader &header, PictureMetadata &metadata) {
  for (;; chunks.nextChunk()) {
    // A fault in an ancillary chunk is no reason to refuse the picture: those that carry nothing the
    // bitmap keeps are passed over unread.
    if (!chunks.isCritical()) {
      if (!TakeMetadataChunk(chunks, metadata))
        chunks.skipUnchecked();
      continue;
    }
    if (chunks.isType("IEND")) {
      if (chunks.length() != 0)
        FailPng(SPNG_ECHUNK_SIZE);
      chunks.finishChecked();
      return;
    }
    if (chunks.isType("PLTE"))
      CheckLatePalette(chunks.length(), header);
    else if (chunks.isType("IDAT") || chunks.isType("IHDR"))
      FailPng(SPNG_ECHUNK_POS);
    else
      FailPng(SPNG_ECHUNK_UNKNOWN_CRITICAL);
    chunks.finishChecked();
  }
}

} // namespace pxcodec
