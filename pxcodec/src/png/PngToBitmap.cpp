// PNG to bitmap. libspng reads and checks the header and the chunks before the image data: it reports
// every fault as an error code (no setjmp, unlike libpng) and takes explicit image and chunk limits.
// The image data of a progressive (not interlaced) picture is decoded by our own parts, three times
// as fast as libspng does it: PngImageData inflates it with ISA-L, PngUnfilter undoes the row
// filters with vector code, and PngRowConverter turns the rows into the bitmap's byte order, each
// stage on a thread of its own (PngRowPipeline); PngTrailingChunks checks the rest of the file.
// libspng decodes interlaced pictures whole. Samples come out as the file stores them;
// PngRowConverter reduces and expands them, rounding 16-bit samples where libspng would truncate them.
#include "BitmapWriter.h"
#include "CodecError.h"
#include "Exif.h"
#include "PngToBitmap.h"
#include "InputFile.h"
#include "Limits.h"
#include "PngChunkReader.h"
#include "PngErrors.h"
#include "PngFormat.h"
#include "PngImageData.h"
#include "PngMetadataChunks.h"
#include "PngRowConverter.h"
#include "PngRowPipeline.h"
#include "PngTrailingChunks.h"
#include "PngUnfilter.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pxcodec {
namespace {

constexpr size_t kMaxChunkBytes = size_t{16} << 20;      // any one chunk other than image data
constexpr size_t kMaxChunkCacheBytes = size_t{64} << 20; // all chunks libspng keeps, text inflated
// Deflate turns one byte into at most 1032, so a file this many times smaller than its picture's
// samples cannot hold them; such a file fails before anything is allocated.
constexpr PlausibleDensity kDeflateDensity{1032, 0, PXCODEC_ERROR_TRUNCATED};
// An interlaced picture is held whole, which only a picture of that many pixels is worth: beyond a
// modest size, one whose samples are this many times the file's bytes is a flat picture made to cost
// memory, not a photo or a drawing (those shrink by tens at most), and is refused as a bomb.
constexpr PlausibleDensity kInterlacedDensity{256, 64 << 20, PXCODEC_ERROR_LIMIT};

// Where each of the seven Adam7 passes takes its pixels: from column x every dx, from row y every dy.
struct Adam7Pass {
  uint32_t x, y, dx, dy;
  static uint32_t count(uint32_t size, uint32_t first, uint32_t step) {
    return size > first ? (size - first + step - 1) / step : 0;
  }
};
constexpr Adam7Pass kAdam7Passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// The input as libspng reads it: through the byte source, keeping any error to raise once libspng
// returns, since an exception must not cross libspng's C frames.
struct PngSource {
  explicit PngSource(ByteSource &file) : file(file) {}
  ByteSource &file;
  uint64_t offset = 0;
  std::exception_ptr error;
};

int ReadFromSource(spng_ctx *, void *user, void *destination, size_t length) {
  auto *source = static_cast<PngSource *>(user);
  try {
    size_t got = source->file.readSome(source->offset, destination, length);
    source->offset += got;
    return got == length ? 0 : SPNG_IO_EOF;
  } catch (...) {
    source->error = std::current_exception();
    return SPNG_IO_ERROR;
  }
}

[[noreturn]] void FailDecoding(int code, const PngSource &source) {
  if (source.error)
    std::rethrow_exception(source.error);
  FailPng(code);
}

// Bytes of one row of samples, without its filter type byte.
size_t SampleRowBytes(const spng_ihdr &ihdr) {
  uint64_t rowBits = uint64_t{ihdr.width} * PngChannels(ihdr.color_type) * ihdr.bit_depth;
  return static_cast<size_t>((rowBits + 7) / 8);
}

// Unfiltering works on whole bytes: pixels of fewer bits count as one byte.
unsigned FilterBytesPerPixel(const spng_ihdr &ihdr) {
  return std::max(1u, PngChannels(ihdr.color_type) * ihdr.bit_depth / 8);
}

std::vector<uint8_t> BigEndianWords(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t word : words)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                               static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
  return bytes;
}

struct ContextDeleter {
  void operator()(spng_ctx *context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

class PngDecoder {
public:
  PngDecoder(ByteSource &input, const CodecSettings &settings)
      : source_(input), context_(spng_ctx_new(0)), settings_(settings) {
    checkPngSignature();
    if (!context_)
      Fail(PXCODEC_ERROR_MEMORY, "not enough memory to decode the PNG file");
    check(spng_set_png_stream(context_.get(), ReadFromSource, &source_));
    check(spng_set_image_limits(context_.get(), kMaxDimension, kMaxDimension));
    check(spng_set_chunk_limits(context_.get(), kMaxChunkBytes, kMaxChunkCacheBytes));
    check(spng_set_crc_action(context_.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD));
  }

  PngHeader readHeader() {
    PngHeader header;
    check(spng_get_ihdr(context_.get(), &header.ihdr));
    CheckPictureSize(header.ihdr.width, header.ihdr.height, settings_, "the PNG picture");
    checkDataCanFill(header.ihdr);
    bool hasPalette = isStored(spng_get_plte(context_.get(), &header.plte));
    if (header.ihdr.color_type == SPNG_COLOR_TYPE_INDEXED && !hasPalette)
      Fail(PXCODEC_ERROR_MALFORMED, "PNG palette picture without a palette");
    header.hasTrns = isStored(spng_get_trns(context_.get(), &header.trns));
    spng_bkgd background{};
    spng_hist histogram{};
    header.hasPaletteDependants = header.hasTrns || isStored(spng_get_bkgd(context_.get(), &background)) ||
                                  isStored(spng_get_hist(context_.get(), &histogram));
    return header;
  }

  void readResolution(PictureFormat &format) {
    spng_phys phys{};
    if (!isStored(spng_get_phys(context_.get(), &phys)))
      return;
    if (phys.unit_specifier == kPngUnitMetre) {
      format.pixelsPerMetreX = phys.ppu_x;
      format.pixelsPerMetreY = phys.ppu_y;
    }
  }

  // The colour chunks: an sRGB chunk as it is, or else the profile; gAMA and cHRM only where neither
  // is there, since they yield to both.
  void readColourChunks(PictureMetadata &metadata) {
    uint8_t intent = 0;
    if (isStored(spng_get_srgb(context_.get(), &intent))) {
      metadata.pngChunks.push_back(PngChunkCopy{{'s', 'R', 'G', 'B'}, {intent}});
      return;
    }
    spng_iccp iccp{};
    if (isStored(spng_get_iccp(context_.get(), &iccp)) && iccp.profile_len <= kMaxProfileBytes) {
      const auto *profile = reinterpret_cast<const uint8_t *>(iccp.profile);
      metadata.iccProfile.assign(profile, profile + iccp.profile_len);
      return;
    }
    uint32_t gamma = 0;
    if (isStored(spng_get_gama_int(context_.get(), &gamma)))
      metadata.pngChunks.push_back(PngChunkCopy{{'g', 'A', 'M', 'A'}, BigEndianWords({gamma})});
    spng_chrm_int chrm{};
    if (isStored(spng_get_chrm_int(context_.get(), &chrm)))
      metadata.pngChunks.push_back(PngChunkCopy{
          {'c', 'H', 'R', 'M'},
          BigEndianWords({chrm.white_point_x, chrm.white_point_y, chrm.red_x, chrm.red_y, chrm.green_x, chrm.green_y,
                          chrm.blue_x, chrm.blue_y})});
  }

  void readMetadataChunks(PictureMetadata &metadata) {
    ReadPngMetadataChunks(source_.file, firstImageDataOffset(), metadata);
  }

  // Inflating, unfiltering, and converting and writing the rows, each on a thread of its own when the
  // thread budget allows.
  void decodeRows(const PngHeader &header, const PngRowConverter &converter, BitmapWriter &writer) {
    PngChunkReader chunks(source_.file, firstImageDataOffset());
    chunks.nextChunk();
    PngImageData data(chunks);
    uint32_t height = converter.format().height;
    size_t rowBytes = SampleRowBytes(header.ihdr), scanlineBytes = 1 + rowBytes;
    unsigned bytesPerPixel = FilterBytesPerPixel(header.ihdr);
    std::vector<uint8_t> zeros(rowBytes + kUnfilterPaddingBytes);
    std::vector<uint8_t> pixels(converter.format().rowBytes());
    const RowStage stages[] = {
        {[&](uint32_t y, RowRing &ring) {
          data.inflateScanline(ring.row(y), scanlineBytes);
          return 1u;
        }},
        {[&](uint32_t y, RowRing &ring) {
           const uint8_t *previous = y > 0 ? ring.row(y - 1) + 1 : zeros.data();
           return UnfilterScanlines(ring.row(y), y + 1 < height ? ring.row(y + 1) : nullptr, previous, rowBytes,
                                    bytesPerPixel);
         },
         2},
        {[&](uint32_t y, RowRing &ring) {
          converter.convert(ring.row(y) + 1, pixels.data());
          writer.writeFileOrderRow(y, pixels.data());
          return 1u;
        }},
    };
    RunRowPipeline(height, scanlineBytes + kUnfilterPaddingBytes, stages, settings_);
    finishImageData(data, chunks, header, writer);
  }

  // Adam7 spreads every row over seven passes, so an interlaced picture is gathered whole, in the
  // bitmap's own pixels (at most four bytes a pixel where the file may take eight): each pass is
  // inflated, unfiltered and converted row by row, and its pixels put in their places.
  void decodeInterlaced(const PngHeader &header, const PngRowConverter &converter, BitmapWriter &writer) {
    const PictureFormat &format = converter.format();
    size_t pictureRowBytes = format.rowBytes(), pixelBytes = format.bytesPerPixel();
    CheckMemory(uint64_t{pictureRowBytes} * format.height, settings_, "the interlaced PNG picture");
    std::vector<uint8_t> picture(pictureRowBytes * format.height);
    PngChunkReader chunks(source_.file, firstImageDataOffset());
    chunks.nextChunk();
    PngImageData data(chunks);
    unsigned bytesPerPixel = FilterBytesPerPixel(header.ihdr);
    for (const Adam7Pass &pass : kAdam7Passes) {
      PngHeader reduced = header;
      reduced.ihdr.width = pass.count(header.ihdr.width, pass.x, pass.dx);
      reduced.ihdr.height = pass.count(header.ihdr.height, pass.y, pass.dy);
      if (reduced.ihdr.width == 0 || reduced.ihdr.height == 0)
        continue;
      PngRowConverter passConverter(reduced);
      size_t rowBytes = SampleRowBytes(reduced.ihdr);
      std::vector<uint8_t> scanline(1 + rowBytes + kUnfilterPaddingBytes), above(1 + rowBytes + kUnfilterPaddingBytes);
      std::vector<uint8_t> pixels(passConverter.format().rowBytes());
      for (uint32_t j = 0; j < reduced.ihdr.height; ++j) {
        data.inflateScanline(scanline.data(), 1 + rowBytes);
        UnfilterRow(scanline[0], scanline.data() + 1, above.data() + 1, rowBytes, bytesPerPixel);
        passConverter.convert(scanline.data() + 1, pixels.data());
        uint8_t *row = picture.data() + (pass.y + size_t{j} * pass.dy) * pictureRowBytes;
        for (uint32_t i = 0; i < reduced.ihdr.width; ++i)
          std::memcpy(row + (pass.x + size_t{i} * pass.dx) * pixelBytes, pixels.data() + size_t{i} * pixelBytes,
                      pixelBytes);
        scanline.swap(above);
      }
    }
    for (uint32_t y = 0; y < format.height; ++y)
      writer.writeFileOrderRow(y, picture.data() + y * pictureRowBytes);
    finishImageData(data, chunks, header, writer);
  }

private:
  // Checks the rest of the image data and reads the chunks after it, whose metadata joins the bitmap's.
  static void finishImageData(PngImageData &data, PngChunkReader &chunks, const PngHeader &header, BitmapWriter &writer) {
    data.finish();
    PictureMetadata late;
    ReadTrailingChunks(chunks, header, late);
    writer.addLateMetadata(std::move(late));
  }

  // libspng reads the signature together with the first chunk, and calls a short file truncated; a
  // file that does not start as a PNG is no PNG, however short.
  void checkPngSignature() {
    uint8_t signature[sizeof kPngSignature] = {};
    if (source_.file.readSome(0, signature, sizeof signature) != sizeof signature ||
        std::memcmp(signature, kPngSignature, sizeof signature) != 0)
      Fail(PXCODEC_ERROR_FORMAT, "not a PNG file");
  }

  void check(int code) const {
    if (code != SPNG_OK)
      FailDecoding(code, source_);
  }

  // Whether libspng found the chunk a getter asked for; fails on a fault in it.
  bool isStored(int found) const {
    if (found != SPNG_OK && found != SPNG_ECHUNKAVAIL)
      check(found);
    return found == SPNG_OK;
  }

  // libspng stops reading at the header of the first IDAT chunk; our decoding starts there.
  uint64_t firstImageDataOffset() {
    constexpr size_t kHeaderBytes = 8;
    uint8_t header[kHeaderBytes] = {};
    uint64_t offset = source_.offset - kHeaderBytes;
    if (source_.offset < kHeaderBytes || source_.file.readSome(offset, header, kHeaderBytes) != kHeaderBytes ||
        std::memcmp(header + 4, "IDAT", 4) != 0)
      Fail(PXCODEC_ERROR_INTERNAL, "PNG decoder fault: the image data is not where libspng stopped");
    return offset;
  }

  void checkDataCanFill(const spng_ihdr &ihdr) const {
    uint64_t imageBytes = uint64_t{SampleRowBytes(ihdr)} * ihdr.height;
    if (!IsPlausibleSize(imageBytes, source_.file.size(), kDeflateDensity))
      Fail(kDeflateDensity.failure, "the PNG file is too short for a picture of " + std::to_string(ihdr.width) +
                                        "x" + std::to_string(ihdr.height) + " pixels");
    if (ihdr.interlace_method != SPNG_INTERLACE_NONE && !IsPlausibleSize(imageBytes, source_.file.size(), kInterlacedDensity))
      Fail(kInterlacedDensity.failure, "an interlaced PNG file of " + std::to_string(source_.file.size()) +
                                           " bytes cannot hold a picture of " + std::to_string(ihdr.width) + "x" +
                                           std::to_string(ihdr.height) + " pixels");
  }

  PngSource source_;
  Context context_;
  CodecSettings settings_;
};

} // namespace

void DecodePngToBitmap(ByteSource &input, const BitmapDestination &output, const CodecSettings &settings) {
  PngDecoder decoder(input, settings);
  PngHeader header = decoder.readHeader();
  PngRowConverter converter(header);
  PictureFormat format = converter.format();
  decoder.readResolution(format);
  decoder.readColourChunks(format.metadata);
  decoder.readMetadataChunks(format.metadata);
  if (format.pixelsPerMetreX == 0 || format.pixelsPerMetreY == 0)
    if (std::optional<ExifResolution> exif = ExifResolutionOf(format.metadata.exif.data(), format.metadata.exif.size())) {
      format.pixelsPerMetreX = exif->pixelsPerMetreX;
      format.pixelsPerMetreY = exif->pixelsPerMetreY;
    }
  BitmapWriter writer(output, format, settings.metadata);
  if (header.ihdr.interlace_method == SPNG_INTERLACE_NONE)
    decoder.decodeRows(header, converter, writer);
  else
    decoder.decodeInterlaced(header, converter, writer);
  writer.commit();
}

void ConvertPngToBitmap(const char *input, const char *output, const CodecSettings &settings) {
  InputFile file(input);
  DecodePngToBitmap(file, output, settings);
}

} // namespace pxcodec
