// Helpers shared by the JPEG tests: the test pictures, our decoder and encoder run as the program
// runs them, and EXIF segments made to order.
#pragma once

#include "Picture.h"
#include "Pictures.h"
#include "pxcodec.h"

#include <cstdint>
#include <string>
#include <vector>

// A file of tests/data/jpeg.
std::string JpegTestFile(const std::string &name);

// The result of one conversion through the library's C interface.
struct CodecResult {
  int status = 0;
  std::string message;
};

CodecResult DecodeJpeg(const std::string &jpeg, const std::string &bitmap);
CodecResult EncodeJpeg(const std::string &bitmap, const std::string &jpeg);

// An APP1 payload ("Exif", two zero bytes, a TIFF structure) whose first directory holds the given
// orientation after one unrelated entry.
std::string ExifPayload(uint16_t orientation, bool bigEndian);

// The JPEG file's bytes with an APP1 segment holding payload put right after the start marker.
std::string WithApp1Segment(const std::string &jpeg, const std::string &payload);

// The 256 greys from black to white, the palette of an 8-bit grey bitmap.
std::vector<pxcodec::Rgba> GreyPalette();

// Writes a bitmap with the library's BitmapWriter from rows top to bottom, each format.rowBytes() long.
void WriteBitmap(const std::string &path, const pxcodec::PictureFormat &format, const std::vector<uint8_t> &pixels);

// A photo-like picture in red, green, blue: smooth gradients with a sharp-edged patch of strong colour.
std::vector<uint8_t> Photo(const pxcodec::PictureFormat &format);

// Gentle ramps of colour in red, green, blue, whose chroma halving each way loses almost nothing.
std::vector<uint8_t> Ramps(const pxcodec::PictureFormat &format);

// A picture with a photograph's mix of smooth areas and texture: octaves of smooth noise, in colours
// that change slowly.
std::vector<uint8_t> NaturalTexture(const pxcodec::PictureFormat &format);

// The picture as cjpeg -quality quality -optimize -progressive writes it (chroma 4:2:0).
std::string CompressLikeLibjpeg(const TestPicture &picture, int quality);

// Red, green, blue of a 16-colour palette picture dithered pixel by pixel, as palette art is.
std::vector<uint8_t> DitheredPalette(const pxcodec::PictureFormat &format);
