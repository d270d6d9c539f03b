#include "Pictures.h"
#include "PngTestFiles.h"
#include "TestFiles.h"
#include "pxcodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using pxcodec::PixelLayout;

// The largest difference of any channel between two pictures of the same size, 256 when the sizes
// differ. Pixels both show fully transparent are equal whatever their colour (Qt makes them black, we
// keep the file's colour).
int LargestDifference(const TestPicture &a, const TestPicture &b) {
  if (a.width != b.width || a.height != b.height || a.empty())
    return 256;
  int largest = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] >> 24 == 0 && b.pixels[i] >> 24 == 0)
      continue;
    for (int shift : {0, 8, 16, 24})
      largest = std::max(largest, std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)));
  }
  return largest;
}

size_t EntriesIn(const std::string &folder) {
  return size_t(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// Decodes a PNG that must fail, into a folder where an older output waits; checks the failure left
// that output alone and no other file behind.
void ExpectCleanFailure(const std::string &png, int status) {
  TemporaryFolder folder;
  WriteFile(folder / "in.png", png);
  WriteFile(folder / "out.bmp", "older output");
  EXPECT_EQ(PNGFileToBitmap((folder / "in.png").c_str(), (folder / "out.bmp").c_str()), status);
  EXPECT_STRNE(PxCodecLastError(), "");
  EXPECT_EQ(ReadFile(folder / "out.bmp"), "older output");
  EXPECT_EQ(EntriesIn(folder.name()), 2u);
}

std::string LocalFile(const std::string &name) { return ReadFile(TestDataFolder() + "png/" + name); }

TEST(PngDecoder, DecodesToWhatAnotherDecoderShowsInTheExpectedLayout) {
  struct Case {
    const char *file;
    PixelLayout layout;
    int tolerance; // Qt reduces 16-bit samples by truncating, we round
  };
  const Case cases[] = {
      {"basn0g01.png", PixelLayout::Indexed8, 0}, {"basi0g04.png", PixelLayout::Indexed8, 0},
      {"basn2c16.png", PixelLayout::Rgb24, 1},    {"basi6a08.png", PixelLayout::Rgba32, 0},
      {"basn3p04.png", PixelLayout::Indexed8, 0}, {"tbrn2c08.png", PixelLayout::Rgba32, 0},
      {"tp1n3p08.png", PixelLayout::Rgba32, 0},
  };
  TemporaryFolder folder;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    std::string input = TestDataFolder() + "png/" + c.file, output = folder / "out.bmp";
    ASSERT_EQ(PNGFileToBitmap(input.c_str(), output.c_str()), PXCODEC_OK) << PxCodecLastError();
    EXPECT_EQ(ReadBitmap(output).format.layout, c.layout);
    EXPECT_LE(LargestDifference(LoadWithQt(output), LoadWithQt(input)), c.tolerance);
  }
}

RgbaPicture DecodeMadePng(const std::string &png) {
  TemporaryFolder folder;
  WriteFile(folder / "in.png", png);
  EXPECT_EQ(PNGFileToBitmap((folder / "in.png").c_str(), (folder / "out.bmp").c_str()), PXCODEC_OK)
      << PxCodecLastError();
  return ReadBitmap(folder / "out.bmp");
}

TEST(PngDecoder, RoundsSixteenBitSamples) {
  // Grey samples whose rounded 8-bit values differ from their high bytes: 0x0081 -> 1, 0xFF00 -> 254.
  RgbaPicture picture = DecodeMadePng(PngFile(4, 1, 16, 0, std::string("\0\x00\x81\xFF\x00\xFF\xFF\x00\x00", 9)));
  std::vector<int> greys;
  for (const pxcodec::Rgba &pixel : picture.pixels)
    greys.push_back(pixel.r);
  EXPECT_EQ(greys, (std::vector<int>{1, 254, 255, 0}));
}

TEST(PngDecoder, MatchesSixteenBitColourKeysOnAllSixteenBits) {
  // The key is 0x1234 0x5678 0x9ABC; the second pixel differs only in its low byte of blue.
  std::string trns = PngChunk("tRNS", std::string("\x12\x34\x56\x78\x9A\xBC", 6));
  std::string row = std::string("\0\x12\x34\x56\x78\x9A\xBC\x12\x34\x56\x78\x9A\xBD", 13);
  RgbaPicture picture = DecodeMadePng(PngFile(2, 1, 16, 2, row, trns));
  ASSERT_EQ(picture.pixels.size(), 2u);
  EXPECT_EQ(picture.pixels[0].a, 0);
  EXPECT_EQ(picture.pixels[1].a, 255);
}

TEST(PngDecoder, TakesTheResolutionFromPhys) {
  TemporaryFolder folder;
  std::string input = TestDataFolder() + "png/cdun2c08.png";
  ASSERT_EQ(PNGFileToBitmap(input.c_str(), (folder / "out.bmp").c_str()), PXCODEC_OK);
  pxcodec::PictureFormat format = ReadBitmap(folder / "out.bmp").format;
  EXPECT_EQ(format.pixelsPerMetreX, 1000u);
  EXPECT_EQ(format.pixelsPerMetreY, 1000u);
}

TEST(PngDecoder, AcceptsBytesAfterTheEndMarker) {
  TemporaryFolder folder;
  WriteFile(folder / "in.png", LocalFile("basn0g01.png") + "trailing bytes");
  EXPECT_EQ(PNGFileToBitmap((folder / "in.png").c_str(), (folder / "out.bmp").c_str()), PXCODEC_OK);
}

TEST(PngDecoder, RefusesDamagedFilesCleanly) {
  std::string good = LocalFile("basn2c16.png");
  struct Case {
    const char *what;
    std::string png;
    int status;
  };
  const Case cases[] = {
      {"signature changed", LocalFile("xs1n0g01.png"), PXCODEC_ERROR_FORMAT},
      {"not a PNG at all", "GIF89a and more", PXCODEC_ERROR_FORMAT},
      {"image data checksum", LocalFile("xcsn0g01.png"), PXCODEC_ERROR_MALFORMED},
      {"header checksum", LocalFile("xhdn0g08.png"), PXCODEC_ERROR_MALFORMED},
      {"bit depth 3", LocalFile("xd3n2c08.png"), PXCODEC_ERROR_MALFORMED},
      {"no image data", LocalFile("xdtn0g01.png"), PXCODEC_ERROR_MALFORMED},
      {"cut in the image data", good.substr(0, good.size() / 2), PXCODEC_ERROR_TRUNCATED},
      {"no end marker", good.substr(0, good.size() - 12), PXCODEC_ERROR_TRUNCATED},
      {"end marker cut short", good.substr(0, good.size() - 1), PXCODEC_ERROR_TRUNCATED},
      {"image data cut short", PngFile(64, 64, 8, 0, std::string(65, '\0')), PXCODEC_ERROR_TRUNCATED},
      // A few bytes cannot hold 30000 x 30000 pixels: refused before any allocation.
      {"huge picture, tiny file", PngFile(30000, 30000, 8, 2, std::string(1000, '\0')), PXCODEC_ERROR_TRUNCATED},
      {"wider than the limit", PngFile((1u << 20) + 1, 1, 8, 0, std::string(1000, '\0')), PXCODEC_ERROR_LIMIT},
      {"palette picture without a palette", PngFile(1, 1, 8, 3, std::string(2, '\0')), PXCODEC_ERROR_MALFORMED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectCleanFailure(c.png, c.status);
  }
}

// An 8x4 RGB picture (rows filtered with Sub, Paeth, Paeth, Up), its scanlines and file parts, for
// files whose image data and the chunks after it are made by hand.
struct HandMadePng {
  std::string scanlines;
  std::string stream; // the scanlines as one zlib stream
  std::string start;  // signature and IHDR
  HandMadePng() {
    std::string rows;
    for (int i = 0; i < 8 * 4 * 3; ++i)
      rows += char(i * 37 % 251);
    scanlines = FilterRows(rows, 8 * 3, 3, {1, 4, 4, 2});
    stream = ZlibStream(scanlines);
    std::string plain = PngFile(8, 4, 8, 2, scanlines);
    start = plain.substr(0, plain.find("IDAT") - 4);
  }
  std::string file(const std::string &imageChunks, const std::string &after = PngChunk("IEND", "")) const {
    return start + imageChunks + after;
  }
  std::string file() const { return file(PngChunk("IDAT", stream)); }
};

// A chunk whose checksum is wrong.
std::string PngChunkWithBadCrc(const std::string &type, const std::string &data) {
  std::string chunk = PngChunk(type, data);
  chunk.back() = char(chunk.back() ^ 1);
  return chunk;
}

TEST(PngDecoder, TakesImageDataHoweverItIsSplitAndWhateverFollowsIt) {
  HandMadePng png;
  std::string oneByteChunks = PngChunk("IDAT", "");
  for (char byte : png.stream)
    oneByteChunks += PngChunk("IDAT", std::string(1, byte)) + PngChunk("IDAT", "");
  const std::string idat = PngChunk("IDAT", png.stream), end = PngChunk("IEND", "");
  struct Case {
    const char *what;
    std::string png;
  };
  const Case cases[] = {
      {"chunks of one byte and empty ones", png.file(oneByteChunks)},
      {"image data chunks after the picture's data", png.file(idat + PngChunk("IDAT", "not needed"))},
      {"a stream that goes on after the picture", png.file(PngChunk("IDAT", ZlibStream(png.scanlines + "more")))},
      {"ancillary chunks after the image data, one damaged",
       png.file(idat, PngChunk("tIME", "late") + PngChunkWithBadCrc("tEXt", "a\0b") + end)},
  };
  RgbaPicture expected = DecodeMadePng(png.file());
  ASSERT_EQ(expected.pixels.size(), 32u);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeMadePng(c.png).pixels, expected.pixels);
  }
}

TEST(PngDecoder, RefusesDamagedImageDataAndChunksAfterItCleanly) {
  HandMadePng png;
  const std::string idat = PngChunk("IDAT", png.stream), end = PngChunk("IEND", "");
  std::string badChecksum = png.stream, noDictionary = png.stream.substr(2);
  badChecksum.back() = char(badChecksum.back() ^ 1);
  std::string badFilter = png.scanlines;
  badFilter[0] = 5;
  struct Case {
    const char *what;
    std::string png;
    int status;
  };
  const Case cases[] = {
      {"stream checksum", png.file(PngChunk("IDAT", badChecksum)), PXCODEC_ERROR_MALFORMED},
      {"64 KiB window", png.file(PngChunk("IDAT", "\x88\x1c" + noDictionary)), PXCODEC_ERROR_MALFORMED},
      {"preset dictionary", png.file(PngChunk("IDAT", "\x78\xbb" + noDictionary)), PXCODEC_ERROR_MALFORMED},
      {"stream cut short", png.file(PngChunk("IDAT", ZlibStream(png.scanlines.substr(0, png.scanlines.size() - 1)))),
       PXCODEC_ERROR_TRUNCATED},
      {"filter type 5", png.file(PngChunk("IDAT", ZlibStream(badFilter))), PXCODEC_ERROR_MALFORMED},
      {"image data checksum", png.file(PngChunkWithBadCrc("IDAT", png.stream)), PXCODEC_ERROR_MALFORMED},
      {"image data after another chunk", png.file(idat, PngChunk("tEXt", "a\0b") + PngChunk("IDAT", "") + end),
       PXCODEC_ERROR_MALFORMED},
      {"a second header", png.file(idat, png.start.substr(8) + end), PXCODEC_ERROR_MALFORMED},
      {"unknown critical chunk", png.file(idat, PngChunk("ABCD", "") + end), PXCODEC_ERROR_UNSUPPORTED},
      {"end marker with data", png.file(idat, PngChunk("IEND", "x")), PXCODEC_ERROR_MALFORMED},
      {"end marker checksum", png.file(idat, PngChunkWithBadCrc("IEND", "")), PXCODEC_ERROR_MALFORMED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ExpectCleanFailure(c.png, c.status);
  }
}

// Pictures large enough for rows to go round the decoder's buffers many times, filtered mostly with
// Paeth, which the decoder undoes two rows at a time.
TEST(PngDecoder, DecodesLargeFilteredPicturesAsAnotherDecoderDoes) {
  struct Case {
    uint8_t colourType;
    unsigned channels;
  };
  const Case cases[] = {{2, 3}, {6, 4}, {0, 1}, {4, 2}};
  const uint32_t width = 301, height = 1000;
  TemporaryFolder folder;
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.colourType));
    std::string rows;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width * c.channels; ++x)
        rows += char((x * x / 7 + y * 3 + (x * y) % 13) % 256);
    std::string scanlines = FilterRows(rows, width * c.channels, c.channels, {4, 4, 4, 1, 4, 4, 2, 3, 0});
    WriteFile(folder / "in.png", PngFile(width, height, 8, c.colourType, scanlines));
    ASSERT_EQ(PNGFileToBitmap((folder / "in.png").c_str(), (folder / "out.bmp").c_str()), PXCODEC_OK)
        << PxCodecLastError();
    EXPECT_EQ(LargestDifference(LoadWithQt(folder / "out.bmp"), LoadWithQt(folder / "in.png")), 0);
  }
}

// The manifest's rows for PNG files: file name, expected behaviour, and facts such as the bit depth.
struct ManifestEntry {
  std::string file, expected, facts;
};

std::vector<ManifestEntry> PngManifestEntries(const std::string &corpus) {
  std::ifstream manifest(corpus + "MANIFEST.tsv");
  std::vector<ManifestEntry> entries;
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');)
      fields.push_back(field);
    if (fields.size() > 8 && fields[0].rfind("png/", 0) == 0 && fields[0].size() > 4 &&
        fields[0].compare(fields[0].size() - 4, 4, ".png") == 0)
      entries.push_back({fields[0], fields[5], fields[8]});
  }
  return entries;
}

// Qt misreads 16-bit RGB pictures with a colour key (it matches the key on 8 bits and shows some
// pixels white); for them the reference is ImageMagick's decoding (convert FILE -set colorspace sRGB
// -depth 8 RGBA:-, so that it converts no colours), stored as the CRC-32 of its RGBA
// bytes with fully transparent pixels as zeros.
const std::map<std::string, uint32_t> kReferenceChecksums = {
    {"png/pngsuite/tbbn2c16.png", 0xc2349264},
    {"png/pngsuite/tbgn2c16.png", 0xc2349264},
};

uint32_t PixelChecksum(const RgbaPicture &picture) {
  std::vector<uint8_t> bytes;
  for (const pxcodec::Rgba &p : picture.pixels)
    if (p.a == 0)
      bytes.insert(bytes.end(), {0, 0, 0, 0});
    else
      bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST(PngDecoder, CorpusFilesDecodeOrFailAsTheManifestSays) {
  std::string corpus = CorpusFolder();
  if (corpus.empty())
    GTEST_SKIP() << "the shared corpus is not there";
  std::vector<ManifestEntry> entries = PngManifestEntries(corpus);
  ASSERT_FALSE(entries.empty());
  TemporaryFolder folder;
  for (const ManifestEntry &entry : entries) {
    SCOPED_TRACE(entry.file);
    std::string input = corpus + entry.file, output = folder / "out.bmp";
    int status = PNGFileToBitmap(input.c_str(), output.c_str());
    if (entry.expected == "valid") {
      ASSERT_EQ(status, PXCODEC_OK) << PxCodecLastError();
      auto reference = kReferenceChecksums.find(entry.file);
      if (reference != kReferenceChecksums.end())
        EXPECT_EQ(PixelChecksum(ReadBitmap(output)), reference->second);
      else
        EXPECT_LE(LargestDifference(LoadWithQt(output), LoadWithQt(input)),
                  entry.facts.find("16-bit") != std::string::npos ? 1 : 0);
    } else if (entry.expected == "invalid-must-fail-cleanly") {
      EXPECT_NE(status, PXCODEC_OK);
      EXPECT_STRNE(PxCodecLastError(), "");
      EXPECT_FALSE(PathExists(output));
    } else if (status != PXCODEC_OK) {
      EXPECT_STRNE(PxCodecLastError(), "");
      EXPECT_FALSE(PathExists(output));
    }
    std::filesystem::remove(output);
    EXPECT_EQ(EntriesIn(folder.name()), 0u);
  }
}

// Bits of pixel x in a packed row of the given bits a pixel, and the same put into another row.
uint64_t PixelBits(const std::string &row, size_t x, unsigned bits) {
  uint64_t value = 0;
  for (unsigned bit = 0; bit < bits; ++bit) {
    size_t at = x * bits + bit;
    value = value << 1 | ((uint8_t(row[at / 8]) >> (7 - at % 8)) & 1);
  }
  return value;
}

void PutPixelBits(std::string &row, size_t x, unsigned bits, uint64_t value) {
  for (unsigned bit = 0; bit < bits; ++bit) {
    size_t at = x * bits + bit;
    if ((value >> (bits - 1 - bit)) & 1)
      row[at / 8] = char(uint8_t(row[at / 8]) | (0x80 >> (at % 8)));
  }
}

// The rows of a picture (each rowBytes, packed as stored) as the scanlines of Adam7's seven passes,
// each pass's rows filtered with filters in turn.
std::string Adam7Scanlines(const std::string &rows, uint32_t width, uint32_t height, unsigned bits,
                           const std::vector<uint8_t> &filters) {
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  const Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  size_t rowBytes = (size_t{width} * bits + 7) / 8;
  std::string scanlines;
  for (const Pass &pass : passes) {
    uint32_t columns = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
    size_t passRowBytes = (size_t{columns} * bits + 7) / 8;
    std::string passRows;
    for (uint32_t y = pass.y; y < height && columns > 0; y += pass.dy) {
      std::string row(passRowBytes, '\0');
      for (uint32_t i = 0; i < columns; ++i)
        PutPixelBits(row, i, bits, PixelBits(rows.substr(y * rowBytes, rowBytes), pass.x + i * pass.dx, bits));
      passRows += row;
    }
    if (!passRows.empty())
      scanlines += FilterRows(passRows, passRowBytes, std::max(1u, bits / 8), filters);
  }
  return scanlines;
}

// Interlaced pictures are gathered in the bitmap's own pixels, pass by pass; they come out as the same
// picture stored without interlacing does, whatever their depth, size and filters.
TEST(PngDecoder, InterlacedPicturesDecodeAsTheirPlainTwins) {
  struct Case {
    uint32_t width, height;
    uint8_t depth, colourType;
  };
  const Case cases[] = {{1, 1, 8, 6},  {5, 3, 1, 0},   {9, 9, 4, 0},   {17, 5, 2, 3},
                        {11, 13, 16, 2}, {8, 8, 16, 4}, {33, 7, 16, 6}, {3, 17, 8, 2}};
  const std::string palette = PngChunk("PLTE", std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12));
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ", " << int(c.depth) << " bits, colour type "
                                    << int(c.colourType));
    unsigned channels = c.colourType == 2 ? 3 : c.colourType == 4 ? 2 : c.colourType == 6 ? 4 : 1;
    unsigned bits = channels * c.depth;
    size_t rowBytes = (size_t{c.width} * bits + 7) / 8;
    std::string rows(rowBytes * c.height, '\0');
    for (size_t i = 0; i < rows.size(); ++i)
      rows[i] = char(i * 151 + (i >> 3) * 37);
    if (c.colourType == 3) // indexes within the four colours
      for (char &byte : rows)
        byte = char(byte & 0x55);
    std::string chunks = c.colourType == 3 ? palette : "";
    std::vector<uint8_t> filters{0, 1, 2, 3, 4};
    RgbaPicture plain =
        DecodeMadePng(PngFile(c.width, c.height, c.depth, c.colourType, FilterRows(rows, rowBytes, std::max(1u, bits / 8), filters), chunks));
    RgbaPicture interlaced = DecodeMadePng(PngFile(c.width, c.height, c.depth, c.colourType,
                                                   Adam7Scanlines(rows, c.width, c.height, bits, filters), chunks, true));
    EXPECT_EQ(interlaced.format.layout, plain.format.layout);
    EXPECT_EQ(interlaced.pixels, plain.pixels);
  }
}

// An interlaced picture is held whole: a large one from a file far smaller than its samples is a bomb
// (16-bit samples of 8192x8192 pixels, 512 MiB, from 600 KB used to take 1 GiB), and one within reason
// must fit the memory limit.
TEST(PngDecoder, InterlacedPicturesAreHeldWithinLimits) {
  std::string padding = PngChunk("prVt", std::string(600 << 10, '\0'));
  std::string bomb = PngFile(8192, 8192, 16, 6, std::string(9, '\0'), padding, true);
  ExpectCleanFailure(bomb, PXCODEC_ERROR_LIMIT);
  EXPECT_STREQ(PxCodecLastError(), ("an interlaced PNG file of " + std::to_string(bomb.size()) +
                                    " bytes cannot hold a picture of 8192x8192 pixels")
                                       .c_str());

  std::string rows(size_t{1024} * 4 * 512, '\0');
  std::string picture = PngFile(1024, 512, 8, 6, Adam7Scanlines(rows, 1024, 512, 32, {0}), "", true);
  PxCodecSetMemoryLimit(1 << 20);
  ExpectCleanFailure(picture, PXCODEC_ERROR_LIMIT);
  std::string reason = PxCodecLastError();
  PxCodecSetMemoryLimit(0);
  EXPECT_EQ(reason, "the interlaced PNG picture would take 2 MiB, more than the memory limit of 1 MiB");
  EXPECT_EQ(DecodeMadePng(picture).pixels.size(), 1024u * 512u);
}

} // namespace
