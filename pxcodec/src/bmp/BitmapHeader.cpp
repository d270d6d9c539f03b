#include "BitmapHeader.h"

#include "CodecError.h"
#include "Limits.h"
#include "LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>
#include <string>

namespace pxcodec {
namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;     // OS/2 1.x: 16-bit sizes, three-byte palette entries
constexpr uint32_t kOs2MinHeaderBytes = 16;   // OS/2 2.x headers may stop after any field
constexpr uint32_t kOs2MaxHeaderBytes = 64;
constexpr uint32_t kInfoHeaderBytes = 40;     // BITMAPINFOHEADER, also a complete-enough OS/2 2.x one
constexpr uint32_t kV2HeaderBytes = 52;       // adds the red, green and blue masks
constexpr uint32_t kV3HeaderBytes = 56;       // adds the alpha mask
constexpr uint32_t kV4HeaderBytes = 108;
constexpr uint32_t kV5HeaderBytes = 124;
constexpr uint32_t kMaxPixelAspect = 1000;    // a larger ratio of the two densities is a broken field
constexpr uint32_t kProfileEmbedded = 0x4D424544; // 'MBED'; a linked profile ('LINK') names a file, never opened
// Run-length codes may skip any number of pixels, but a run gives at most 255 in two bytes, and real
// pictures of more than a megapixel skip little of themselves, coming nowhere near this many pixels
// for each byte of codes; a file that claims more is a bomb, not a picture.
constexpr PlausibleDensity kRleDensity{1 << 8, 1 << 20, PXCODEC_ERROR_LIMIT};

constexpr const char *kFileName = "BMP";
constexpr const char *kDibName = "DIB";

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,      // OS/2 2.x: Huffman 1D
  kJpeg = 4,           // OS/2 2.x: RLE24
  kPng = 5,
  kAlphaBitFields = 6,
};

enum class HeaderKind { Core, Os2, Windows };

// The info header's fields; those a short OS/2 2.x header leaves out are zero.
struct InfoFields {
  const char *name = kFileName;
  HeaderKind kind = HeaderKind::Windows;
  uint32_t headerBytes = 0;
  int64_t width = 0;
  int64_t height = 0;
  uint16_t planes = 0;
  uint16_t bitsPerPixel = 0;
  uint32_t compression = kRgb;
  uint32_t imageBytes = 0;
  int32_t pixelsPerMetreX = 0;
  int32_t pixelsPerMetreY = 0;
  uint32_t coloursUsed = 0;
  uint32_t headerMasks[4] = {};
  uint32_t colourSpace = 0;
  uint32_t profileData = 0; // from the start of the info header
  uint32_t profileBytes = 0;
};

struct FileFields {
  uint32_t declaredFileBytes = 0;
  uint64_t pixelOffset = 0;
  uint32_t headerBytes = 0;
};

FileFields ReadFileHeader(ByteSource &file) {
  uint8_t bytes[kFileHeaderBytes + 4] = {};
  size_t got = file.readSome(0, bytes, sizeof bytes);
  if (got >= 2 && bytes[0] == 'B' && bytes[1] == 'A')
    Fail(PXCODEC_ERROR_UNSUPPORTED, "OS/2 bitmap arrays are not supported");
  if (got < 2 || bytes[0] != 'B' || bytes[1] != 'M')
    Fail(PXCODEC_ERROR_FORMAT, "not a BMP file");
  if (got < sizeof bytes)
    Fail(PXCODEC_ERROR_TRUNCATED, "the BMP header is truncated");
  return {ReadU32(bytes + 2), ReadU32(bytes + 10), ReadU32(bytes + kFileHeaderBytes)};
}

std::optional<HeaderKind> KindOfSize(uint32_t headerBytes) {
  if (headerBytes == kCoreHeaderBytes)
    return HeaderKind::Core;
  if (headerBytes == kInfoHeaderBytes || headerBytes == kV2HeaderBytes || headerBytes == kV3HeaderBytes ||
      headerBytes == kV4HeaderBytes || headerBytes == kV5HeaderBytes)
    return HeaderKind::Windows;
  if (headerBytes >= kOs2MinHeaderBytes && headerBytes <= kOs2MaxHeaderBytes)
    return HeaderKind::Os2;
  return std::nullopt;
}

HeaderKind KindOfHeader(uint32_t headerBytes, const char *name) {
  if (std::optional<HeaderKind> kind = KindOfSize(headerBytes))
    return *kind;
  Fail(headerBytes > kV5HeaderBytes ? PXCODEC_ERROR_UNSUPPORTED : PXCODEC_ERROR_MALFORMED,
       std::string(name) + " header of " + std::to_string(headerBytes) + " bytes is not of a known version");
}

InfoFields ReadInfoHeader(ByteSource &source, uint64_t offset, uint32_t headerBytes, const char *name) {
  InfoFields info;
  info.name = name;
  info.kind = KindOfHeader(headerBytes, name);
  info.headerBytes = headerBytes;
  uint8_t bytes[kV5HeaderBytes] = {};
  source.readExactly(offset, bytes, headerBytes, ("the " + std::string(name) + " header is truncated").c_str());
  if (info.kind == HeaderKind::Core) {
    info.width = ReadU16(bytes + 4);
    info.height = ReadU16(bytes + 6);
    info.planes = ReadU16(bytes + 8);
    info.bitsPerPixel = ReadU16(bytes + 10);
    return info;
  }
  info.width = static_cast<int32_t>(ReadU32(bytes + 4));
  info.height = static_cast<int32_t>(ReadU32(bytes + 8));
  info.planes = ReadU16(bytes + 12);
  info.bitsPerPixel = ReadU16(bytes + 14);
  info.compression = ReadU32(bytes + 16);
  info.imageBytes = ReadU32(bytes + 20);
  info.pixelsPerMetreX = static_cast<int32_t>(ReadU32(bytes + 24));
  info.pixelsPerMetreY = static_cast<int32_t>(ReadU32(bytes + 28));
  info.coloursUsed = ReadU32(bytes + 32);
  if (info.kind == HeaderKind::Windows)
    for (int i = 0; i < 4; ++i)
      info.headerMasks[i] = ReadU32(bytes + 40 + 4 * i);
  if (headerBytes >= kV4HeaderBytes)
    info.colourSpace = ReadU32(bytes + 56);
  if (headerBytes == kV5HeaderBytes) {
    info.profileData = ReadU32(bytes + 112);
    info.profileBytes = ReadU32(bytes + 116);
  }
  return info;
}

void CheckGeometry(const InfoFields &info, const CodecSettings &settings) {
  std::string name = info.name;
  if (info.planes != 1)
    Fail(PXCODEC_ERROR_MALFORMED, name + " has " + std::to_string(info.planes) + " planes instead of 1");
  if (info.width <= 0 || info.height == 0)
    Fail(PXCODEC_ERROR_MALFORMED, name + " size " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                                      " is not valid");
  CheckPictureSize(static_cast<uint64_t>(info.width), static_cast<uint64_t>(std::abs(info.height)), settings,
                   ("the " + name + " picture").c_str());
}

// Densities of zero or below mean "not given".
uint32_t Density(int32_t pixelsPerMetre) { return pixelsPerMetre > 0 ? static_cast<uint32_t>(pixelsPerMetre) : 0; }

// Density is advisory: a pair whose ratio no real device has is dropped, never a reason to refuse the
// picture, so that no writer passes it on as a distorted aspect.
void DropImplausibleDensities(BitmapHeader &header) {
  uint32_t x = header.pixelsPerMetreX, y = header.pixelsPerMetreY;
  if (x > 0 && y > 0 && (x / y >= kMaxPixelAspect || y / x >= kMaxPixelAspect))
    header.pixelsPerMetreX = header.pixelsPerMetreY = 0;
}

[[noreturn]] void FailBitCount(const InfoFields &info, const char *what) {
  Fail(PXCODEC_ERROR_MALFORMED, std::string(info.name) + " " + what + " of " + std::to_string(info.bitsPerPixel) +
                                    " bits per pixel is not valid");
}

BitmapEncoding UncompressedEncoding(const InfoFields &info) {
  switch (info.bitsPerPixel) {
  case 1:
  case 2:
  case 4:
  case 8: return BitmapEncoding::Indexed;
  case 16:
  case 32: return BitmapEncoding::BitFields;
  case 24: return BitmapEncoding::Bgr24;
  case 64: Fail(PXCODEC_ERROR_UNSUPPORTED, std::string(info.name) + " of 64 bits per pixel is not supported");
  }
  FailBitCount(info, "picture");
}

BitmapEncoding RequireBits(const InfoFields &info, uint16_t bits, BitmapEncoding encoding, const char *what) {
  if (info.bitsPerPixel != bits)
    FailBitCount(info, what);
  return encoding;
}

BitmapEncoding EncodingOf(const InfoFields &info) {
  if (info.kind == HeaderKind::Os2 && info.compression == kBitFields)
    Fail(PXCODEC_ERROR_UNSUPPORTED, std::string("OS/2 Huffman-compressed ") + info.name + " is not supported");
  if (info.kind == HeaderKind::Os2 && info.compression == kJpeg)
    return RequireBits(info, 24, BitmapEncoding::Rle24, "RLE24 picture");
  switch (info.compression) {
  case kRgb: return UncompressedEncoding(info);
  case kRle8: return RequireBits(info, 8, BitmapEncoding::Rle8, "RLE8 picture");
  case kRle4: return RequireBits(info, 4, BitmapEncoding::Rle4, "RLE4 picture");
  case kBitFields:
  case kAlphaBitFields:
    if (info.bitsPerPixel != 16 && info.bitsPerPixel != 32)
      FailBitCount(info, "bit-field picture");
    return BitmapEncoding::BitFields;
  case kJpeg: return BitmapEncoding::Jpeg;
  case kPng: return BitmapEncoding::Png;
  }
  Fail(PXCODEC_ERROR_UNSUPPORTED,
       std::string(info.name) + " compression " + std::to_string(info.compression) + " is not supported");
}

[[noreturn]] void FailEmbedded(const BitmapHeader &header) {
  Fail(PXCODEC_ERROR_UNSUPPORTED, std::string(header.name) + " with embedded " +
                                      (header.encoding == BitmapEncoding::Jpeg ? "JPEG" : "PNG") +
                                      " data is not supported");
}

void CheckMask(uint32_t mask, uint16_t bitsPerPixel, const std::string &name) {
  if (bitsPerPixel < 32 && mask >> bitsPerPixel != 0)
    Fail(PXCODEC_ERROR_MALFORMED, name + " does not fit " + std::to_string(bitsPerPixel) + " bits");
  uint32_t shifted = mask >> std::countr_zero(mask);
  if ((shifted & (shifted + 1)) != 0)
    Fail(PXCODEC_ERROR_MALFORMED, name + " is not contiguous");
}

void CheckMasks(const ChannelMasks &masks, const InfoFields &info) {
  const uint32_t colours[] = {masks.red, masks.green, masks.blue};
  const char *channels[] = {"red", "green", "blue"};
  std::string prefix = std::string(info.name) + " ";
  for (int i = 0; i < 3; ++i) {
    if (colours[i] == 0)
      Fail(PXCODEC_ERROR_MALFORMED, prefix + channels[i] + " mask is empty");
    CheckMask(colours[i], info.bitsPerPixel, prefix + channels[i] + " mask");
  }
  if (masks.alpha != 0)
    CheckMask(masks.alpha, info.bitsPerPixel, prefix + "alpha mask");
  uint32_t any = 0;
  for (uint32_t mask : {masks.red, masks.green, masks.blue, masks.alpha}) {
    if ((any & mask) != 0)
      Fail(PXCODEC_ERROR_MALFORMED, prefix + "channel masks overlap");
    any |= mask;
  }
}

// Bit-field masks sit in a V2 header and later; a BITMAPINFOHEADER is followed by them instead. Returns
// the masks and moves headerEnd past any that follow the header.
ChannelMasks ReadMasks(ByteSource &source, const InfoFields &info, uint64_t &headerEnd) {
  if (info.compression != kBitFields && info.compression != kAlphaBitFields)
    return DefaultMasks(info.bitsPerPixel);
  uint32_t values[4] = {};
  uint32_t inHeader = std::min<uint32_t>((info.headerBytes - kInfoHeaderBytes) / 4, 4);
  std::copy(info.headerMasks, info.headerMasks + inHeader, values);
  uint32_t needed = info.compression == kAlphaBitFields ? 4 : 3;
  if (inHeader < needed) {
    uint8_t bytes[16];
    uint32_t count = needed - inHeader;
    source.readExactly(headerEnd, bytes, 4 * count,
                       ("the " + std::string(info.name) + " bit-field masks are truncated").c_str());
    for (uint32_t i = 0; i < count; ++i)
      values[inHeader + i] = ReadU32(bytes + 4 * i);
    headerEnd += 4 * count;
  }
  // A V4 or V5 header declares its alpha mask beside a colour space: the alpha is meant. Earlier
  // headers' masks leave all-zero alpha to mean unset, as image-rs and others read it.
  bool declared = values[3] != 0 && info.headerBytes >= kV4HeaderBytes;
  ChannelMasks masks{values[0], values[1], values[2], values[3], declared};
  CheckMasks(masks, info);
  return masks;
}

// The header's fields that do not depend on where the bitmap keeps its colours and pixels.
BitmapHeader HeaderOf(const InfoFields &info, const CodecSettings &settings) {
  CheckGeometry(info, settings);
  BitmapHeader header;
  header.name = info.name;
  header.width = static_cast<uint32_t>(info.width);
  header.height = static_cast<uint32_t>(std::abs(info.height));
  header.topDown = info.height < 0;
  header.bitsPerPixel = info.bitsPerPixel;
  header.encoding = EncodingOf(info);
  header.stride = (uint64_t{header.width} * header.bitsPerPixel + 31) / 32 * 4;
  header.imageBytes = info.imageBytes;
  header.pixelsPerMetreX = Density(info.pixelsPerMetreX);
  header.pixelsPerMetreY = Density(info.pixelsPerMetreY);
  DropImplausibleDensities(header);
  return header;
}

// Reads count colour table entries of entryBytes each: blue, green, red (and a reserved byte).
std::vector<Rgba> ReadColours(ByteSource &source, uint64_t start, uint64_t count, uint64_t entryBytes,
                              const char *name) {
  std::vector<uint8_t> bytes(count * entryBytes);
  source.readExactly(start, bytes.data(), bytes.size(), ("the " + std::string(name) + " palette is truncated").c_str());
  std::vector<Rgba> palette(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t *entry = bytes.data() + i * entryBytes;
    palette[i] = Rgba{entry[2], entry[1], entry[0], 255};
  }
  return palette;
}

// The palette holds what the header declares, at most one colour per possible index, and only as much as
// fits before the pixel data: a writer that stored a short palette says so by where the pixels begin.
std::vector<Rgba> ReadFilePalette(ByteSource &file, const InfoFields &info, uint64_t paletteStart,
                                  uint64_t pixelOffset) {
  uint64_t entryBytes = info.kind == HeaderKind::Core ? 3 : 4;
  uint64_t possible = uint64_t{1} << info.bitsPerPixel;
  uint64_t declared = info.coloursUsed != 0 ? info.coloursUsed : possible;
  if (declared > (file.size() - paletteStart) / entryBytes)
    Fail(PXCODEC_ERROR_MALFORMED, "BMP palette of " + std::to_string(declared) + " colours does not fit the file");
  uint64_t count = std::min({declared, possible, (pixelOffset - paletteStart) / entryBytes});
  if (count == 0)
    Fail(PXCODEC_ERROR_MALFORMED, "the BMP pixel data leaves no room for its palette");
  return ReadColours(file, paletteStart, count, entryBytes, info.name);
}

void CheckDeclaredFileSizes(const FileFields &fields, const InfoFields &info, uint64_t fileBytes) {
  if (fields.declaredFileBytes > fileBytes)
    Fail(PXCODEC_ERROR_TRUNCATED, "the BMP file is shorter than its header says");
  if (info.imageBytes > fileBytes)
    Fail(PXCODEC_ERROR_MALFORMED, "the BMP image size field is larger than the file");
}

std::vector<uint16_t> ReadPaletteIndexes(ByteSource &dib, uint64_t start, uint64_t count) {
  std::vector<uint8_t> bytes(count * 2);
  dib.readExactly(start, bytes.data(), bytes.size(), "the DIB colour table is truncated");
  std::vector<uint16_t> indexes(count);
  for (size_t i = 0; i < count; ++i)
    indexes[i] = ReadU16(bytes.data() + 2 * i);
  return indexes;
}

// A DIB's colour table holds the colours its header declares; up to 8 bits, a header that declares none
// leaves the number to the bit count, and then a table cut short by the pixels, which end the DIB,
// stores as many as fit. The colours of 16 bits and more only help a device choose its palette.
// Returns where the pixels start, after the table.
uint64_t ReadDibColourTable(ByteSource &dib, const InfoFields &info, DibColours colours, uint64_t tableStart,
                            BitmapHeader &header) {
  uint64_t entryBytes = colours == DibColours::PaletteIndexes ? 2 : info.kind == HeaderKind::Core ? 3 : 4;
  bool indexed = header.bitsPerPixel >= 1 && header.bitsPerPixel <= 8;
  uint64_t possible = indexed ? uint64_t{1} << header.bitsPerPixel : 0;
  uint64_t stored = info.coloursUsed != 0 ? info.coloursUsed : possible;
  uint64_t left = dib.size() - tableStart;
  uint64_t pixelBytes = header.stride * header.height;
  if (info.coloursUsed == 0 && header.encoding == BitmapEncoding::Indexed && pixelBytes <= left &&
      stored * entryBytes + pixelBytes > left)
    stored = (left - pixelBytes) / entryBytes;
  if (stored > left / entryBytes)
    Fail(PXCODEC_ERROR_TRUNCATED, "the DIB colour table is truncated");
  uint64_t count = std::min(stored, possible);
  if (colours == DibColours::PaletteIndexes)
    header.paletteIndexes = ReadPaletteIndexes(dib, tableStart, count);
  else
    header.palette = ReadColours(dib, tableStart, count, entryBytes, info.name);
  return tableStart + stored * entryBytes;
}

// An embedded profile must lie within the file and be of a believable size; one that does not is
// dropped rather than failing the picture, which is whole without it.
void ReadProfilePlace(const InfoFields &info, uint64_t fileBytes, BitmapHeader &header) {
  uint64_t offset = kFileHeaderBytes + uint64_t{info.profileData};
  if (info.colourSpace != kProfileEmbedded || info.profileBytes == 0 || info.profileBytes > kMaxProfileBytes ||
      offset > fileBytes || info.profileBytes > fileBytes - offset)
    return;
  header.profileOffset = offset;
  header.profileBytes = info.profileBytes;
}

} // namespace

bool BitmapHeader::compressed() const {
  return encoding == BitmapEncoding::Rle4 || encoding == BitmapEncoding::Rle8 || encoding == BitmapEncoding::Rle24;
}

bool BitmapHeader::embedded() const { return encoding == BitmapEncoding::Jpeg || encoding == BitmapEncoding::Png; }

uint64_t BitmapHeader::usedRowBytes() const { return (uint64_t{width} * bitsPerPixel + 7) / 8; }

ChannelMasks DefaultMasks(uint16_t bitsPerPixel) {
  if (bitsPerPixel == 16)
    return {0x7C00, 0x03E0, 0x001F, 0};
  return {0xFF0000, 0x00FF00, 0x0000FF, 0};
}

bool IsDibHeaderSize(uint32_t bytes) {
  std::optional<HeaderKind> kind = KindOfSize(bytes);
  return kind == HeaderKind::Core || kind == HeaderKind::Windows;
}

BitmapHeader ReadBitmapHeader(ByteSource &file, const CodecSettings &settings) {
  FileFields fields = ReadFileHeader(file);
  InfoFields info = ReadInfoHeader(file, kFileHeaderBytes, fields.headerBytes, kFileName);
  BitmapHeader header = HeaderOf(info, settings);
  if (header.embedded())
    FailEmbedded(header);
  header.pixelOffset = fields.pixelOffset;
  uint64_t headerEnd = kFileHeaderBytes + info.headerBytes;
  if (header.encoding == BitmapEncoding::BitFields)
    header.masks = ReadMasks(file, info, headerEnd);
  if (header.pixelOffset < headerEnd)
    Fail(PXCODEC_ERROR_MALFORMED, "the BMP pixel data starts inside its header");
  if (header.bitsPerPixel <= 8)
    header.palette = ReadFilePalette(file, info, headerEnd, header.pixelOffset);
  CheckDeclaredFileSizes(fields, info, file.size());
  ReadProfilePlace(info, file.size(), header);
  return header;
}

BitmapHeader ReadDibHeader(ByteSource &dib, DibColours colours, const CodecSettings &settings) {
  uint8_t size[4];
  dib.readExactly(0, size, sizeof size, "the DIB header is truncated");
  uint32_t headerBytes = ReadU32(size);
  if (!IsDibHeaderSize(headerBytes))
    Fail(PXCODEC_ERROR_MALFORMED, "DIB header of " + std::to_string(headerBytes) + " bytes is not of a known version");
  InfoFields info = ReadInfoHeader(dib, 0, headerBytes, kDibName);
  BitmapHeader header = HeaderOf(info, settings);
  uint64_t headerEnd = info.headerBytes;
  if (header.encoding == BitmapEncoding::BitFields)
    header.masks = ReadMasks(dib, info, headerEnd);
  header.pixelOffset = ReadDibColourTable(dib, info, colours, headerEnd, header);
  // Without a file header, the image size is the only length the DIB declares.
  if (!header.embedded() && info.imageBytes > dib.size())
    Fail(PXCODEC_ERROR_TRUNCATED, "the DIB is shorter than its header says");
  return header;
}

void CheckPixelData(const BitmapHeader &header, uint64_t sourceBytes) {
  std::string name = header.name;
  if (header.embedded())
    FailEmbedded(header);
  if (header.compressed()) {
    if (header.topDown)
      Fail(PXCODEC_ERROR_MALFORMED, "a top-down " + name + " cannot be run-length coded");
    if (header.pixelOffset >= sourceBytes)
      Fail(PXCODEC_ERROR_TRUNCATED, "the " + name + " pixel data is missing");
    uint64_t pixels = uint64_t{header.width} * header.height;
    if (!IsPlausibleSize(pixels, sourceBytes - header.pixelOffset, kRleDensity))
      Fail(kRleDensity.failure, "the " + name + " run-length data is too short for a picture of " +
                                    std::to_string(header.width) + "x" + std::to_string(header.height) + " pixels");
    return;
  }
  // The last stored row needs its pixels, not its padding.
  uint64_t end = header.pixelOffset + header.stride * (header.height - 1) + header.usedRowBytes();
  if (end > sourceBytes)
    Fail(PXCODEC_ERROR_TRUNCATED, "the " + name + " pixel data is truncated");
}

} // namespace pxcodec
