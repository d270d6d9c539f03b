#include "PngMetadataChunks.h"

#include "PngChunkReader.h"
#include "PngFormat.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

namespace pxcodec {
namespace {

constexpr std::string_view kXmpKeyword("XML:com.adobe.xmp");
constexpr size_t kFirstChunkOffset = sizeof kPngSignature;

bool IsText(const PngChunkReader &chunks) {
  return chunks.isType("tEXt") || chunks.isType("zTXt") || chunks.isType("iTXt");
}

// A zlib stream inflated, up to the metadata limit; empty when it is damaged or inflates past it.
std::vector<uint8_t> Inflated(const uint8_t *data, size_t size) {
  constexpr size_t kStep = 64 << 10;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return {};
  stream.next_in = const_cast<Bytef *>(data);
  stream.avail_in = static_cast<uInt>(size);
  std::vector<uint8_t> out;
  int result = Z_OK;
  while (result == Z_OK && out.size() < kMaxMetadataBytes) {
    size_t done = out.size();
    out.resize(done + kStep);
    stream.next_out = out.data() + done;
    stream.avail_out = kStep;
    result = inflate(&stream, Z_NO_FLUSH);
    out.resize(done + kStep - stream.avail_out);
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : std::vector<uint8_t>();
}

// The text of an iTXt chunk that holds XMP: keyword, zero, compression flag and method, language tag
// and translated keyword each ended by a zero, then the text, deflated when the flag says so. Empty
// when the chunk holds something else or cannot be read.
std::vector<uint8_t> XmpOfInternationalText(const std::vector<uint8_t> &chunk) {
  std::string_view data(reinterpret_cast<const char *>(chunk.data()), chunk.size());
  if (data.size() < kXmpKeyword.size() + 3 || data.substr(0, kXmpKeyword.size()) != kXmpKeyword ||
      data[kXmpKeyword.size()] != '\0')
    return {};
  bool compressed = data[kXmpKeyword.size() + 1] != 0;
  size_t language = data.find('\0', kXmpKeyword.size() + 3);
  size_t translated = language == std::string_view::npos ? language : data.find('\0', language + 1);
  if (translated == std::string_view::npos)
    return {};
  const uint8_t *text = chunk.data() + translated + 1;
  size_t textBytes = chunk.size() - translated - 1;
  if (!compressed)
    return std::vector<uint8_t>(text, text + textBytes);
  return Inflated(text, textBytes);
}

std::vector<uint8_t> ReadWholeChunk(PngChunkReader &chunks) {
  std::vector<uint8_t> data;
  data.reserve(chunks.length());
  for (std::span<const uint8_t> part = chunks.readData(chunks.length()); !part.empty();
       part = chunks.readData(chunks.length()))
    data.insert(data.end(), part.begin(), part.end());
  return data;
}

} // namespace

size_t MetadataBytes(const PictureMetadata &metadata) {
  size_t bytes = metadata.exif.size() + metadata.xmp.size();
  for (const PngChunkCopy &chunk : metadata.pngChunks)
    bytes += chunk.data.size();
  return bytes;
}

bool TakeMetadataChunk(PngChunkReader &chunks, PictureMetadata &metadata) {
  bool wanted = chunks.isType("eXIf") || IsText(chunks);
  if (!wanted || chunks.length() > kMaxMetadataBytes - std::min(kMaxMetadataBytes, MetadataBytes(metadata)))
    return false;
  std::vector<uint8_t> data = ReadWholeChunk(chunks);
  if (!chunks.finishAndCheck())
    return true;
  if (chunks.isType("eXIf")) {
    if (metadata.exif.empty())
      metadata.exif = std::move(data);
    return true;
  }
  if (chunks.isType("iTXt"))
    if (std::vector<uint8_t> xmp = XmpOfInternationalText(data); !xmp.empty()) {
      if (metadata.xmp.empty())
        metadata.xmp = std::move(xmp);
      return true;
    }
  PngChunkCopy copy;
  std::copy_n(chunks.isType("tEXt") ? "tEXt" : chunks.isType("zTXt") ? "zTXt" : "iTXt", 4, copy.type.begin());
  copy.data = std::move(data);
  metadata.pngChunks.push_back(std::move(copy));
  return true;
}

void ReadPngMetadataChunks(ByteSource &file, uint64_t imageDataOffset, PictureMetadata &metadata) {
  PngChunkReader chunks(file, kFirstChunkOffset);
  for (uint64_t offset = kFirstChunkOffset; offset < imageDataOffset;) {
    chunks.nextChunk();
    offset += uint64_t{12} + chunks.length();
    if (!TakeMetadataChunk(chunks, metadata))
      chunks.skipUnchecked();
  }
}

void WritePngMetadataChunks(PngChunkWriter &writer, const PictureMetadata &metadata) {
  if (!metadata.exif.empty())
    writer.writeChunk("eXIf", metadata.exif.data(), metadata.exif.size());
  if (!metadata.xmp.empty()) {
    std::vector<uint8_t> chunk(kXmpKeyword.begin(), kXmpKeyword.end());
    chunk.insert(chunk.end(), {0, 0, 0, 0, 0}); // keyword end, uncompressed, no language, no translation
    chunk.insert(chunk.end(), metadata.xmp.begin(), metadata.xmp.end());
    writer.writeChunk("iTXt", chunk.data(), chunk.size());
  }
  for (const PngChunkCopy &text : metadata.pngChunks) {
    if (text.is("tEXt"))
      writer.writeChunk("tEXt", text.data.data(), text.data.size());
    else if (text.is("zTXt"))
      writer.writeChunk("zTXt", text.data.data(), text.data.size());
    else if (text.is("iTXt"))
      writer.writeChunk("iTXt", text.data.data(), text.data.size());
  }
}

} // namespace pxcodec
