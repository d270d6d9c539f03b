// Quantisation tables for the trellis encoder. The standard's example tables (Annex K) step up
// steeply towards high frequencies; measured by SSIM against file size on photographs, tables that
// rise gently, in a straight line with the sum of the two frequencies, keep fine texture for fewer
// bytes. Scaled with quality as libjpeg scales its own.
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace pxcodec {

// Puts the tables for quality (1-100) into the compressor's slots 0 (luminance) and 1 (chroma).
// Call it where libjpeg errors are guarded, after the compressor's defaults are set.
void UseGentleQuantTables(jpeg_compress_struct &info, int quality);

} // namespace pxcodec
