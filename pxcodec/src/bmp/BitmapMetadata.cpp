#include "BitmapMetadata.h"

#include "LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace pxcodec {
namespace {

constexpr uint8_t kSignature[8] = {'P', 'x', 'M', 'e', 't', 'a', 0, 1};
constexpr size_t kFooterBytes = 4 + sizeof kSignature;
constexpr size_t kRecordHeaderBytes = 8;
constexpr char kExifType[4] = {'e', 'X', 'I', 'f'};
constexpr char kXmpType[4] = {'X', 'M', 'P', ' '};

void AppendRecord(std::vector<uint8_t> &block, const char *type, const std::vector<uint8_t> &data) {
  if (data.empty())
    return;
  size_t at = block.size();
  block.resize(at + kRecordHeaderBytes);
  std::memcpy(block.data() + at, type, 4);
  WriteU32(block.data() + at + 4, static_cast<uint32_t>(data.size()));
  block.insert(block.end(), data.begin(), data.end());
}

void TakeRecord(PictureMetadata &metadata, const uint8_t *type, const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (std::memcmp(type, kExifType, 4) == 0) {
    metadata.exif = std::move(bytes);
  } else if (std::memcmp(type, kXmpType, 4) == 0) {
    metadata.xmp = std::move(bytes);
  } else {
    PngChunkCopy chunk;
    std::memcpy(chunk.type.data(), type, 4);
    chunk.data = std::move(bytes);
    metadata.pngChunks.push_back(std::move(chunk));
  }
}

// Reads the records that end the file after dataEnd; leaves metadata as it was unless all are sound.
void ReadRecords(ByteSource &file, uint64_t dataEnd, PictureMetadata &metadata) {
  uint64_t fileBytes = file.size();
  uint8_t footer[kFooterBytes];
  if (fileBytes < dataEnd + kFooterBytes || file.readSome(fileBytes - kFooterBytes, footer, kFooterBytes) != kFooterBytes ||
      std::memcmp(footer + 4, kSignature, sizeof kSignature) != 0)
    return;
  uint64_t blockBytes = ReadU32(footer);
  if (blockBytes > kMaxMetadataBytes || blockBytes > fileBytes - kFooterBytes - dataEnd)
    return;
  std::vector<uint8_t> block(blockBytes);
  if (file.readSome(fileBytes - kFooterBytes - blockBytes, block.data(), block.size()) != block.size())
    return;
  PictureMetadata read;
  for (size_t at = 0; at < block.size();) {
    if (block.size() - at < kRecordHeaderBytes)
      return;
    uint32_t size = ReadU32(block.data() + at + 4);
    if (size > block.size() - at - kRecordHeaderBytes)
      return;
    TakeRecord(read, block.data() + at, block.data() + at + kRecordHeaderBytes, size);
    at += kRecordHeaderBytes + size;
  }
  metadata.exif = std::move(read.exif);
  metadata.xmp = std::move(read.xmp);
  metadata.pngChunks = std::move(read.pngChunks);
}

} // namespace

PictureMetadata ReadBitmapMetadata(ByteSource &file, const BitmapHeader &header) {
  PictureMetadata metadata;
  uint64_t dataEnd = header.pixelOffset + (header.compressed() ? header.imageBytes : header.stride * header.height);
  if (header.profileBytes != 0) {
    metadata.iccProfile.resize(header.profileBytes);
    if (file.readSome(header.profileOffset, metadata.iccProfile.data(), header.profileBytes) != header.profileBytes)
      metadata.iccProfile.clear();
    dataEnd = std::max(dataEnd, header.profileOffset + header.profileBytes);
  }
  ReadRecords(file, dataEnd, metadata);
  return metadata;
}

void DropUnkeptMetadata(PictureMetadata &metadata, KeptMetadata kept) {
  if (kept == KeptMetadata::All)
    return;
  metadata.exif.clear();
  metadata.xmp.clear();
  std::erase_if(metadata.pngChunks, [](const PngChunkCopy &chunk) {
    return !chunk.is("sRGB") && !chunk.is("gAMA") && !chunk.is("cHRM");
  });
}

std::vector<uint8_t> BitmapMetadataBlock(const PictureMetadata &metadata) {
  std::vector<uint8_t> block;
  AppendRecord(block, kExifType, metadata.exif);
  AppendRecord(block, kXmpType, metadata.xmp);
  for (const PngChunkCopy &chunk : metadata.pngChunks)
    AppendRecord(block, chunk.type.data(), chunk.data);
  if (block.empty())
    return block;
  uint8_t footer[kFooterBytes];
  WriteU32(footer, static_cast<uint32_t>(block.size()));
  std::memcpy(footer + 4, kSignature, sizeof kSignature);
  block.insert(block.end(), footer, footer + kFooterBytes);
  return block;
}

} // namespace pxcodec
