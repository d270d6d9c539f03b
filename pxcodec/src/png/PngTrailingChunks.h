// The chunks after the image data, read up to the end marker (IEND) by the rules libspng applies
// to them, so that a file cut short or damaged there is refused rather than taken as complete.
#pragma once

#include "PictureMetadata.h"
#include "PngChunkReader.h"
#include "PngRowConverter.h"

namespace pxcodec {

// chunks has just read the header of the first chunk after the IDAT chunks. Text and EXIF chunks
// there join the metadata.
void ReadTrailingChunks(PngChunkReader &chunks, const PngHeader &header, PictureMetadata &metadata);

} // namespace pxcodec
