#include "Pictures.h"

#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdio>
#include <limits>

TestPicture PictureOfImage(const QImage &decoded) {
  if (decoded.isNull())
    return {};
  QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
  TestPicture picture{image.width(), image.height(), {}};
  picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
  for (int y = 0; y < image.height(); ++y) {
    const auto *row = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
    picture.pixels.insert(picture.pixels.end(), row, row + image.width());
  }
  return picture;
}

TestPicture LoadWithQt(const std::string &name) { return PictureOfImage(QImage(QString::fromStdString(name))); }

TestPicture LoadUprightWithQt(const std::string &name) {
  QImageReader reader(QString::fromStdString(name));
  reader.setAutoTransform(true);
  return PictureOfImage(reader.read());
}

TestPicture LoadInSrgbWithQt(const std::string &name) {
  QImage image(QString::fromStdString(name));
  if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb)
    image.convertToColorSpace(QColorSpace::SRgb);
  return PictureOfImage(image);
}

double Psnr(const TestPicture &a, const TestPicture &b) {
  if (a.width != b.width || a.height != b.height || a.empty())
    return 0;
  double squares = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift : {0, 8, 16}) {
      double d = double((a.pixels[i] >> shift) & 0xFF) - double((b.pixels[i] >> shift) & 0xFF);
      squares += d * d;
    }
  if (squares == 0)
    return std::numeric_limits<double>::infinity();
  double meanSquare = squares / (3.0 * a.pixels.size());
  return 10 * std::log10(255.0 * 255.0 / meanSquare);
}

std::string FirstDifference(const TestPicture &a, const TestPicture &b) {
  if (a.width != b.width || a.height != b.height)
    return "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " +
           std::to_string(b.width) + "x" + std::to_string(b.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel %d,%d: %08X and %08X", x, y, a.at(x, y), b.at(x, y));
        return text;
      }
  return "";
}
