// Pictures as an independent decoder (Qt's image readers) sees them, for comparing what the codec
// library writes with what other programs will show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QImage;

struct TestPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels; // 0xAARRGGBB, not premultiplied, rows top to bottom

  bool empty() const { return pixels.empty(); }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A picture Qt holds; empty for a null image.
TestPicture PictureOfImage(const QImage &image);

// Decodes a BMP, PNG or JPEG file with Qt; empty when Qt cannot read it.
TestPicture LoadWithQt(const std::string &name);
// The same, turned upright by Qt's own reading of a JPEG's EXIF orientation.
TestPicture LoadUprightWithQt(const std::string &name);

// Peak signal-to-noise ratio of the colour channels, in decibels; infinite for equal pictures.
// A picture as a colour-managed viewer shows it: Qt's reading converted to sRGB from the colour space
// the file declares (a profile, or a PNG's gamma), if any.
TestPicture LoadInSrgbWithQt(const std::string &name);

double Psnr(const TestPicture &a, const TestPicture &b);

// The first pixel where two pictures differ, as text, or "" when they are equal.
std::string FirstDifference(const TestPicture &a, const TestPicture &b);
