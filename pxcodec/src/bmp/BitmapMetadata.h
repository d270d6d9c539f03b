// The metadata a bitmap file carries. The colour profile sits where a BITMAPV5HEADER says, after the
// pixels. EXIF, XMP and the PNG chunks worth keeping have no place in the format, so our bitmaps carry
// them after everything else, in a block that the file's headers do not point to and other programs'
// readers pass over: records of a four-letter type, a 32-bit length and the bytes, then the records'
// total length and an eight-byte signature that end the file.
#pragma once

#include "BitmapHeader.h"
#include "ByteSource.h"
#include "CodecSettings.h"
#include "PictureMetadata.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

// The profile the header points to and the records at the end of the file. A profile or a block of
// records that is damaged or too large is left out: the picture is whole without them.
PictureMetadata ReadBitmapMetadata(ByteSource &file, const BitmapHeader &header);

// Drops what the caller chose not to keep: all but the colours unless everything is kept. The colours
// stay even when none are to be kept, for the encoder that converts the pixels by them.
void DropUnkeptMetadata(PictureMetadata &metadata, KeptMetadata kept);

// The block of records for the metadata other than the profile; empty when there is none.
std::vector<uint8_t> BitmapMetadataBlock(const PictureMetadata &metadata);

} // namespace pxcodec
