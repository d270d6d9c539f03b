// The marker segments that carry a picture's metadata in a JPEG file: EXIF and XMP in APP1 segments,
// the colour profile in APP2 ICC_PROFILE segments (as many as its size needs, numbered in sequence).
// The encoder writes them right after the JFIF header.
#pragma once

#include "PictureMetadata.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace pxcodec {

struct JpegMarker {
  int code = 0; // JPEG_APP0 + n
  std::vector<uint8_t> payload;
};

// The EXIF (without the segment's "Exif" prefix) and the XMP packet of the first APP1 segments that
// hold them, among the markers libjpeg kept.
void ReadJpegMetadataMarkers(const jpeg_decompress_struct &info, PictureMetadata &metadata);

// The segments for the metadata a JPEG of the given components can take: a profile whose colour space
// does not match the components is left out, as is an XMP packet too large for one segment.
std::vector<JpegMarker> JpegMetadataMarkers(const PictureMetadata &metadata, int components);

// The segments as file bytes, each after its marker and length.
std::vector<uint8_t> JpegMarkerBytes(const std::vector<JpegMarker> &markers);

} // namespace pxcodec
