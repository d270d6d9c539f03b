// The PNG chunks that carry metadata besides colours: eXIf (EXIF), the iTXt chunk that holds an XMP
// packet (keyword "XML:com.adobe.xmp"), and the other text chunks (tEXt, zTXt, iTXt), which travel as
// stored and only a PNG takes up again.
#pragma once

#include "ByteSource.h"
#include "PictureMetadata.h"
#include "PngChunkReader.h"
#include "PngChunkWriter.h"

#include <cstdint>

namespace pxcodec {

// Reads those of the chunks between the header and the image data, which starts at imageDataOffset.
// A chunk whose checksum is wrong is left out, as are chunks past the metadata limit.
void ReadPngMetadataChunks(ByteSource &file, uint64_t imageDataOffset, PictureMetadata &metadata);

// Keeps the chunk whose header the reader has just read when it carries such metadata: reads it
// whole, its checksum checked (a wrong one leaves it out), and returns true. Returns false, the chunk
// unread, for other chunks and for those past the metadata limit.
bool TakeMetadataChunk(PngChunkReader &chunks, PictureMetadata &metadata);

// Writes the EXIF, the XMP packet (uncompressed, as the XMP specification asks) and the text chunks.
void WritePngMetadataChunks(PngChunkWriter &writer, const PictureMetadata &metadata);

} // namespace pxcodec
