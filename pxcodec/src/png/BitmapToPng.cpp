#include "BitmapToPng.h"

#include "BitmapReader.h"
#include "CodecError.h"
#include "DeflatePool.h"
#include "PngChunkWriter.h"
#include "PngEncoding.h"
#include "PngFormat.h"
#include "PngMetadataChunks.h"
#include "PngPieceCompression.h"
#include "PngRgbaRow.h"
#include "PngScanlinePacker.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace pxcodec {
namespace {

// Filtered image data is cut into pieces of whole rows, about this size, compressed independently;
// smaller ones where the strongest level packs them, so that more threads share its work. A piece
// starts without the data before it to refer to, which costs some bytes: about 100 on screen content
// at the strongest level.
constexpr size_t kPieceBytes = size_t{1} << 20;
constexpr size_t kStrongPieceBytes = size_t{384} << 10;
// The zlib header: deflate with a 32 KiB window, "maximum compression" flagged; a multiple of 31.
constexpr uint8_t kZlibHeader[] = {0x78, 0xDA};

void WriteHeader(PngChunkWriter &writer, const PictureFormat &format, const PngEncoding &encoding) {
  uint8_t header[13] = {};
  PutBigEndian32(header, format.width);
  PutBigEndian32(header + 4, format.height);
  header[8] = encoding.bitDepth;
  header[9] = static_cast<uint8_t>(encoding.colourType);
  writer.writeChunk("IHDR", header, sizeof header);
}

void WritePalette(PngChunkWriter &writer, const PngEncoding &encoding) {
  std::vector<uint8_t> entries, alphas;
  for (const Rgba &colour : encoding.palette) {
    entries.insert(entries.end(), {colour.r, colour.g, colour.b});
    if (colour.a < 255)
      alphas.push_back(colour.a);
  }
  writer.writeChunk("PLTE", entries.data(), entries.size());
  if (!alphas.empty())
    writer.writeChunk("tRNS", alphas.data(), alphas.size());
}

void WriteColourKey(PngChunkWriter &writer, const PngEncoding &encoding) {
  const Rgba &key = *encoding.colourKey;
  if (encoding.colourType == PngColourType::Grey) {
    unsigned level = key.r * ((1u << encoding.bitDepth) - 1) / 255;
    uint8_t sample[2] = {0, static_cast<uint8_t>(level)};
    writer.writeChunk("tRNS", sample, sizeof sample);
  } else {
    uint8_t samples[6] = {0, key.r, 0, key.g, 0, key.b};
    writer.writeChunk("tRNS", samples, sizeof samples);
  }
}

// iCCP names its profile; the name says nothing a reader needs.
constexpr char kProfileName[] = "ICC profile";

bool ProfileFits(const PictureMetadata &metadata, const PngEncoding &encoding) {
  bool grey = encoding.colourType == PngColourType::Grey || encoding.colourType == PngColourType::GreyAlpha;
  return grey ? metadata.profileIsGrey() : metadata.profileIsRgb();
}

void WriteProfile(PngChunkWriter &writer, const std::vector<uint8_t> &profile) {
  uLongf compressedBytes = compressBound(static_cast<uLong>(profile.size()));
  std::vector<uint8_t> chunk(sizeof kProfileName + 1 + compressedBytes);
  std::copy(kProfileName, kProfileName + sizeof kProfileName, chunk.begin()); // the name and its zero
  chunk[sizeof kProfileName] = 0;                                             // deflate
  if (compress2(chunk.data() + sizeof kProfileName + 1, &compressedBytes, profile.data(),
                static_cast<uLong>(profile.size()), Z_BEST_COMPRESSION) != Z_OK)
    Fail(PXCODEC_ERROR_MEMORY, "not enough memory to compress the colour profile");
  writer.writeChunk("iCCP", chunk.data(), sizeof kProfileName + 1 + compressedBytes);
}

// The picture's colours as the source declared them: an sRGB chunk, a profile the colour type can
// take, or the gamma and chromaticities of a picture with neither.
void WriteColourSpace(PngChunkWriter &writer, const PictureMetadata &metadata, const PngEncoding &encoding) {
  if (const PngChunkCopy *srgb = metadata.pngChunk("sRGB")) {
    writer.writeChunk("sRGB", srgb->data.data(), srgb->data.size());
    return;
  }
  if (!metadata.iccProfile.empty()) {
    if (ProfileFits(metadata, encoding))
      WriteProfile(writer, metadata.iccProfile);
    return;
  }
  if (const PngChunkCopy *gamma = metadata.pngChunk("gAMA"))
    writer.writeChunk("gAMA", gamma->data.data(), gamma->data.size());
  if (const PngChunkCopy *chromaticities = metadata.pngChunk("cHRM"))
    writer.writeChunk("cHRM", chromaticities->data.data(), chromaticities->data.size());
}

void WriteResolution(PngChunkWriter &writer, const PictureFormat &format) {
  if (format.pixelsPerMetreX == 0 || format.pixelsPerMetreY == 0)
    return;
  uint8_t phys[9];
  PutBigEndian32(phys, format.pixelsPerMetreX);
  PutBigEndian32(phys + 4, format.pixelsPerMetreY);
  phys[8] = kPngUnitMetre;
  writer.writeChunk("pHYs", phys, sizeof phys);
}

// Reads the picture a second time, packs and filters its rows and compresses them piece by piece.
// The first piece says how to cut the rest: data that compresses as well as screen content gets the
// strongest level, which is slow, so it is cut into smaller pieces to keep more threads busy.
class ImageDataWriter {
public:
  ImageDataWriter(BitmapReader &reader, const PngEncoding &encoding, PngChunkWriter &writer,
                  const CodecSettings &settings)
      : reader_(reader), encoding_(encoding), writer_(writer), settings_(settings), effort_(settings.pngEffort),
        packer_(encoding, reader.format().width), scanlineBytes_(encoding.scanlineBytes(reader.format().width)) {}

  void write() {
    writer_.appendImageData(kZlibHeader, sizeof kZlibHeader);
    uint32_t height = reader_.format().height;
    uint32_t rowsPerPiece = rowsIn(kStrongPieceBytes);
    std::vector<uint8_t> above;
    for (uint32_t top = 0; top < height;) {
      uint32_t rows = std::min(rowsPerPiece, height - top);
      PngPiece piece = readPiece(rows, std::move(above), top + rows == height);
      above.assign(piece.scanlines.end() - static_cast<ptrdiff_t>(scanlineBytes_), piece.scanlines.end());
      if (!pool_) {
        DeflateCompressors probe;
        screenContent_ = effort_ == 0 && CompressesWell(probe, piece);
        pool_.emplace(DeflateThreads(settings_, screenContent_, uint64_t{height} * (1 + scanlineBytes_)));
        if (!screenContent_)
          rowsPerPiece = rowsIn(kPieceBytes);
      }
      while (pool_->full())
        writePiece(pool_->takeOldest());
      pool_->queue(compression(std::move(piece)));
      top += rows;
    }
    if (pool_)
      pool_->closeQueue();
    while (pool_ && !pool_->empty())
      writePiece(pool_->takeOldest());
    uint8_t trailer[4];
    PutBigEndian32(trailer, adler_);
    writer_.appendImageData(trailer, sizeof trailer);
  }

private:
  uint32_t rowsIn(size_t pieceBytes) const {
    return static_cast<uint32_t>(std::max<size_t>(1, pieceBytes / (1 + scanlineBytes_)));
  }

  PngPiece readPiece(uint32_t rows, std::vector<uint8_t> above, bool last) {
    const PictureFormat &format = reader_.format();
    PngPiece piece;
    piece.scanlines.reserve(size_t{rows} * (1 + scanlineBytes_)); // room to take the filter bytes in place
    piece.scanlines.resize(size_t{rows} * scanlineBytes_);
    for (uint32_t r = 0; r < rows; ++r) {
      reader_.readRow(pixels_.data());
      ExpandToRgba(format, pixels_.data(), rgba_.data());
      packer_.pack(rgba_.data(), piece.scanlines.data() + size_t{r} * scanlineBytes_);
    }
    piece.above = std::move(above);
    piece.rows = rows;
    piece.rowBytes = scanlineBytes_;
    piece.step = encoding_.filterStep();
    piece.adaptive = encoding_.filtersRows();
    piece.last = last;
    return piece;
  }

  DeflatePool::Work compression(PngPiece piece) const {
    auto shared = std::make_shared<PngPiece>(std::move(piece));
    return [shared, effort = effort_, screenContent = screenContent_](DeflateCompressors &compressors) {
      return CompressPngPiece(compressors, std::move(*shared), effort, screenContent);
    };
  }

  void writePiece(const DeflatedPiece &piece) {
    writer_.appendImageData(piece.bytes.data(), piece.bytes.size());
    adler_ = static_cast<uint32_t>(adler32_combine(adler_, piece.adler, static_cast<z_off_t>(piece.length)));
  }

  BitmapReader &reader_;
  const PngEncoding &encoding_;
  PngChunkWriter &writer_;
  const CodecSettings &settings_;
  std::optional<DeflatePool> pool_; // made once the first piece is read
  unsigned effort_;
  bool screenContent_ = false; // what the first piece said
  PngScanlinePacker packer_;
  size_t scanlineBytes_;
  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(reader_.format().rowBytes());
  std::vector<Rgba> rgba_ = std::vector<Rgba>(reader_.format().width);
  uint32_t adler_ = 1;
};

} // namespace

void ConvertBitmapToPng(const char *input, const char *output, const CodecSettings &settings) {
  BitmapReader reader(input, settings);
  reader.keepMetadata(settings.metadata);
  PngEncoding encoding = ChooseEncoding(reader);
  PngChunkWriter writer(output);
  WriteHeader(writer, reader.format(), encoding);
  WriteColourSpace(writer, reader.format().metadata, encoding);
  if (encoding.colourType == PngColourType::Palette)
    WritePalette(writer, encoding);
  if (encoding.colourKey)
    WriteColourKey(writer, encoding);
  WriteResolution(writer, reader.format());
  WritePngMetadataChunks(writer, reader.format().metadata);
  ImageDataWriter(reader, encoding, writer, settings).write();
  writer.commit();
}

} // namespace pxcodec
