// What a picture carries besides its pixels and travels with them from a decoder to an encoder: its
// colour profile, its EXIF and XMP, and the PNG chunks that only a PNG can take up again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pxcodec {

// An ancillary PNG chunk as the file stored it: sRGB, gAMA, cHRM, tEXt, zTXt or iTXt.
struct PngChunkCopy {
  std::array<char, 4> type{};
  std::vector<uint8_t> data;

  bool is(const char (&name)[5]) const;
};

struct PictureMetadata {
  std::vector<uint8_t> iccProfile; // empty: untagged, taken as sRGB
  std::vector<uint8_t> exif;       // a TIFF structure, as a PNG eXIf chunk holds it (no "Exif" prefix)
  std::vector<uint8_t> xmp;        // an XMP packet
  std::vector<PngChunkCopy> pngChunks;

  // The colour space the profile's header names: true for 'RGB ' or 'GRAY' profiles.
  bool profileIsRgb() const;
  bool profileIsGrey() const;
  // Mends the EXIF and XMP of pixels turned upright and written width x height: orientation 1 and the
  // pixel dimensions as written, so that no viewer turns the picture a second time.
  void markUpright(uint32_t width, uint32_t height);
  // The first PNG chunk of that type, or null.
  const PngChunkCopy *pngChunk(const char (&type)[5]) const;
  bool empty() const { return iccProfile.empty() && exif.empty() && xmp.empty() && pngChunks.empty(); }
};

// Limits on what a decoder keeps: a profile, and all the rest together.
inline constexpr size_t kMaxProfileBytes = size_t{64} << 20;
inline constexpr size_t kMaxMetadataBytes = size_t{64} << 20;

} // namespace pxcodec
