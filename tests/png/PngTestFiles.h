// PNG and bitmap files made and taken apart for the PNG tests.
#pragma once

#include "Picture.h"

#include <cstdint>
#include <string>
#include <vector>

// A chunk with its length and checksum.
std::string PngChunk(const std::string &type, const std::string &data);
// A PNG file: signature, IHDR, the given chunks, the scanlines (filter bytes included) compressed into
// one IDAT, and IEND. An interlaced file's scanlines are those of its seven passes, one after another.
std::string PngFile(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType, const std::string &scanlines,
                    const std::string &chunksBeforeImage = "", bool interlaced = false);

// The bytes compressed as one zlib stream.
std::string ZlibStream(const std::string &bytes);
// Scanlines for PngFile: rows (each rowBytes) filtered with filters[y % filters.size()], each row
// after its filter type byte.
std::string FilterRows(const std::string &rows, size_t rowBytes, unsigned bytesPerPixel,
                       const std::vector<uint8_t> &filters);

struct PngChunkInfo {
  std::string type;
  std::string data;
};

struct PngInfo {
  uint8_t bitDepth = 0;
  uint8_t colourType = 0;
  std::vector<PngChunkInfo> chunks;

  // The chunk's data, or "" when the file has no such chunk; has() tells them apart.
  std::string chunk(const std::string &type) const;
  bool has(const std::string &type) const;
};

PngInfo ReadPngInfo(const std::string &bytes);

// A picture as plain pixels, for writing and comparing bitmaps.
struct RgbaPicture {
  pxcodec::PictureFormat format;
  std::vector<pxcodec::Rgba> pixels; // rows top to bottom
};

// Writes pixels as a bitmap of the given format's layout (the pixels must fit it: a palette layout
// takes each pixel's colour from the palette).
void WriteBitmap(const std::string &name, const RgbaPicture &picture);
RgbaPicture ReadBitmap(const std::string &name);
