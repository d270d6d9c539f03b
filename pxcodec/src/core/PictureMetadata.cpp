#include "PictureMetadata.h"

#include <algorithm>
#include <cstring>

namespace pxcodec {

namespace {

constexpr size_t kProfileHeaderBytes = 128;
constexpr size_t kColourSpaceAt = 16;

bool ProfileColourSpaceIs(const std::vector<uint8_t> &profile, const char (&space)[5]) {
  return profile.size() >= kProfileHeaderBytes && std::memcmp(profile.data() + kColourSpaceAt, space, 4) == 0;
}

} // namespace

bool PictureMetadata::profileIsRgb() const { return ProfileColourSpaceIs(iccProfile, "RGB "); }

bool PictureMetadata::profileIsGrey() const { return ProfileColourSpaceIs(iccProfile, "GRAY"); }

bool PngChunkCopy::is(const char (&name)[5]) const { return std::memcmp(type.data(), name, 4) == 0; }

const PngChunkCopy *PictureMetadata::pngChunk(const char (&type)[5]) const {
  auto found = std::find_if(pngChunks.begin(), pngChunks.end(), [&](const PngChunkCopy &chunk) { return chunk.is(type); });
  return found == pngChunks.end() ? nullptr : &*found;
}

} // namespace pxcodec
