// Bitmap files put together field by field, for the variants and faults that tests need in a few bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct BitmapFixture {
  uint32_t headerBytes = 40; // 12: OS/2 1.x, with 16-bit sizes and three-byte palette entries
  int32_t width = 1;
  int32_t height = 1;        // negative: rows stored top to bottom
  uint16_t planes = 1;
  uint16_t bitsPerPixel = 24;
  uint32_t compression = 0;
  uint32_t imageBytes = 0;
  int32_t pixelsPerMetreX = 2835;
  int32_t pixelsPerMetreY = 2835;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> masks;   // in the header from 52 bytes on, after a 40-byte one
  std::vector<uint32_t> palette; // 0xRRGGBB
  std::string gap;               // bytes between the palette and the pixels
  std::string pixels;            // the pixel data as stored
  int64_t pixelOffset = -1;      // -1: where the pixels are
  int64_t fileBytes = -1;        // the file header's size field; -1: the file's size

  std::string bytes() const;
  // Writes bytes() to the file and returns its name.
  std::string writeTo(const std::string &name) const;
};

// Pixel data from rows given top to bottom: each row padded to four bytes, stored in the order the
// fixture's height asks for.
std::string StoredRows(const std::vector<std::string> &rowsTopDown, bool topDown);

// A one-row picture of the given bits per pixel (up to 8 with a palette, or more with none).
BitmapFixture OneRowFixture(uint16_t bits, int32_t width, std::vector<uint32_t> palette, std::string row,
                             uint32_t coloursUsed = 0, uint32_t headerBytes = 40);

// The bytes of the values.
std::string Bytes(std::initializer_list<int> values);

// Little-endian bytes of a 16- or 32-bit value.
std::string Le16(uint32_t value);
std::string Le32(uint32_t value);
