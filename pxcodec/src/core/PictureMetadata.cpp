#include "PictureMetadata.h"

#include "Exif.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pxcodec {

namespace {

constexpr size_t kProfileHeaderBytes = 128;
constexpr size_t kColourSpaceAt = 16;

bool ProfileColourSpaceIs(const std::vector<uint8_t> &profile, const char (&space)[5]) {
  return profile.size() >= kProfileHeaderBytes && std::memcmp(profile.data() + kColourSpaceAt, space, 4) == 0;
}

// Sets every tiff:Orientation of the packet, as an attribute or an element, to 1.
void MarkXmpUpright(std::vector<uint8_t> &xmp) {
  std::string_view packet(reinterpret_cast<const char *>(xmp.data()), xmp.size());
  for (std::string_view opening : {"tiff:Orientation=\"", "tiff:Orientation='", "<tiff:Orientation>"}) {
    for (size_t at = packet.find(opening); at != std::string_view::npos; at = packet.find(opening, at + 1)) {
      size_t value = at + opening.size();
      if (value < xmp.size() && xmp[value] >= '1' && xmp[value] <= '8')
        xmp[value] = '1';
    }
  }
}

} // namespace

void PictureMetadata::markUpright(uint32_t width, uint32_t height) {
  MarkExifUpright(exif, width, height);
  MarkXmpUpright(xmp);
}

bool PictureMetadata::profileIsRgb() const { return ProfileColourSpaceIs(iccProfile, "RGB "); }

bool PictureMetadata::profileIsGrey() const { return ProfileColourSpaceIs(iccProfile, "GRAY"); }

bool PngChunkCopy::is(const char (&name)[5]) const { return std::memcmp(type.data(), name, 4) == 0; }

const PngChunkCopy *PictureMetadata::pngChunk(const char (&type)[5]) const {
  auto found = std::find_if(pngChunks.begin(), pngChunks.end(), [&](const PngChunkCopy &chunk) { return chunk.is(type); });
  return found == pngChunks.end() ? nullptr : &*found;
}

} // namespace pxcodec
