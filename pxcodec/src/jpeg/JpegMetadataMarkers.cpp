#include "JpegMetadataMarkers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pxcodec {
namespace {

constexpr size_t kMaxPayloadBytes = 65533; // a segment's length counts itself
constexpr std::string_view kExifPrefix("Exif\0\0", 6);
constexpr std::string_view kXmpPrefix("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kIccPrefix("ICC_PROFILE\0", 12);
constexpr size_t kIccBytesPerMarker = kMaxPayloadBytes - kIccPrefix.size() - 2; // 65519
constexpr size_t kMaxIccMarkers = 255;
constexpr uint8_t kMarker = 0xFF;

JpegMarker Marker(int code, std::string_view prefix, const uint8_t *data, size_t size) {
  JpegMarker marker{code, std::vector<uint8_t>(prefix.begin(), prefix.end())};
  marker.payload.insert(marker.payload.end(), data, data + size);
  return marker;
}

bool ProfileFits(const PictureMetadata &metadata, int components) {
  if (metadata.iccProfile.empty() || metadata.iccProfile.size() > kIccBytesPerMarker * kMaxIccMarkers)
    return false;
  return components == 1 ? metadata.profileIsGrey() : metadata.profileIsRgb();
}

void AddProfile(std::vector<JpegMarker> &markers, const std::vector<uint8_t> &profile) {
  size_t count = (profile.size() + kIccBytesPerMarker - 1) / kIccBytesPerMarker;
  for (size_t i = 0; i < count; ++i) {
    size_t begin = i * kIccBytesPerMarker, size = std::min(kIccBytesPerMarker, profile.size() - begin);
    JpegMarker marker = Marker(JPEG_APP0 + 2, kIccPrefix, nullptr, 0);
    marker.payload.push_back(static_cast<uint8_t>(i + 1));
    marker.payload.push_back(static_cast<uint8_t>(count));
    marker.payload.insert(marker.payload.end(), profile.begin() + begin, profile.begin() + begin + size);
    markers.push_back(std::move(marker));
  }
}

bool Starts(const jpeg_marker_struct &marker, std::string_view prefix) {
  return marker.marker == JPEG_APP0 + 1 && marker.data_length > prefix.size() &&
         std::string_view(reinterpret_cast<const char *>(marker.data), prefix.size()) == prefix;
}

std::vector<uint8_t> AfterPrefix(const jpeg_marker_struct &marker, std::string_view prefix) {
  return std::vector<uint8_t>(marker.data + prefix.size(), marker.data + marker.data_length);
}

} // namespace

void ReadJpegMetadataMarkers(const jpeg_decompress_struct &info, PictureMetadata &metadata) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (metadata.exif.empty() && Starts(*marker, kExifPrefix))
      metadata.exif = AfterPrefix(*marker, kExifPrefix);
    else if (metadata.xmp.empty() && Starts(*marker, kXmpPrefix))
      metadata.xmp = AfterPrefix(*marker, kXmpPrefix);
  }
}

std::vector<JpegMarker> JpegMetadataMarkers(const PictureMetadata &metadata, int components) {
  std::vector<JpegMarker> markers;
  const std::vector<uint8_t> &exif = metadata.exif, &xmp = metadata.xmp;
  if (!exif.empty() && exif.size() <= kMaxPayloadBytes - kExifPrefix.size())
    markers.push_back(Marker(JPEG_APP0 + 1, kExifPrefix, exif.data(), exif.size()));
  if (!xmp.empty() && xmp.size() <= kMaxPayloadBytes - kXmpPrefix.size())
    markers.push_back(Marker(JPEG_APP0 + 1, kXmpPrefix, xmp.data(), xmp.size()));
  if (ProfileFits(metadata, components))
    AddProfile(markers, metadata.iccProfile);
  return markers;
}

std::vector<uint8_t> JpegMarkerBytes(const std::vector<JpegMarker> &markers) {
  std::vector<uint8_t> bytes;
  for (const JpegMarker &marker : markers) {
    size_t length = marker.payload.size() + 2;
    bytes.insert(bytes.end(), {kMarker, static_cast<uint8_t>(marker.code), static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(length & 0xFF)});
    bytes.insert(bytes.end(), marker.payload.begin(), marker.payload.end());
  }
  return bytes;
}

} // namespace pxcodec
