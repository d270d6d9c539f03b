// picture-similarity A.bmp B.bmp: prints the SSIM (Gaussian window of 11 pixels, sigma 1.5, the
// usual constants, averaged over red, green and blue) and the PSNR in decibels of two bitmaps of
// the same size, read with the codec's own bitmap reader.
#include "BitmapReader.h"
#include "CodecError.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

namespace {

constexpr int kRadius = 5;
constexpr double kC1 = (0.01 * 255) * (0.01 * 255), kC2 = (0.03 * 255) * (0.03 * 255);

std::vector<double> GaussianWeights() {
  std::vector<double> weights;
  double sum = 0;
  for (int i = -kRadius; i <= kRadius; ++i) {
    weights.push_back(std::exp(-i * i / (2 * 1.5 * 1.5)));
    sum += weights.back();
  }
  for (double &weight : weights)
    weight /= sum;
  return weights;
}

// For one row and channel, the horizontally blurred x, y, x², y² and x·y (windows within the row).
using Moments = std::vector<std::array<double, 5>>;

Moments BlurRow(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int channel, uint32_t width,
                const std::vector<double> &weights) {
  Moments moments(width - 2 * kRadius);
  for (uint32_t x = kRadius; x + kRadius < width; ++x) {
    std::array<double, 5> sum{};
    for (int i = -kRadius; i <= kRadius; ++i) {
      double p = a[(x + i) * 3 + channel], q = b[(x + i) * 3 + channel], w = weights[i + kRadius];
      sum[0] += w * p, sum[1] += w * q, sum[2] += w * p * p, sum[3] += w * q * q, sum[4] += w * p * q;
    }
    moments[x - kRadius] = sum;
  }
  return moments;
}

// Rows of a bitmap in red, green, blue.
struct Rgb {
  uint32_t width;
  pxcodec::BitmapReader &reader;
  std::vector<uint8_t> row() {
    std::vector<uint8_t> rgb(size_t{width} * 3);
    const pxcodec::PictureFormat &format = reader.format();
    std::vector<uint8_t> raw(format.rowBytes());
    reader.readRow(raw.data());
    for (uint32_t x = 0; x < width; ++x) {
      if (format.layout == pxcodec::PixelLayout::Indexed8) {
        const pxcodec::Rgba &c = format.palette[raw[x]];
        rgb[x * 3] = c.r, rgb[x * 3 + 1] = c.g, rgb[x * 3 + 2] = c.b;
      } else {
        size_t step = format.bytesPerPixel();
        for (int channel = 0; channel < 3; ++channel)
          rgb[x * 3 + channel] = raw[x * step + channel];
      }
    }
    return rgb;
  }
};

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: picture-similarity A.bmp B.bmp\n");
    return 2;
  }
  try {
    pxcodec::CodecSettings settings;
    pxcodec::BitmapReader readerA(argv[1], settings), readerB(argv[2], settings);
    uint32_t width = readerA.format().width, height = readerA.format().height;
    if (width != readerB.format().width || height != readerB.format().height || width <= 2 * kRadius ||
        height <= 2 * kRadius) {
      std::fprintf(stderr, "picture-similarity: the pictures differ in size or are too small\n");
      return 1;
    }
    Rgb a{width, readerA}, b{width, readerB};
    std::vector<double> weights = GaussianWeights();
    std::deque<std::array<Moments, 3>> window;
    double ssim = 0, squaredError = 0;
    uint64_t windows = 0;
    for (uint32_t y = 0; y < height; ++y) {
      std::vector<uint8_t> rowA = a.row(), rowB = b.row();
      for (size_t i = 0; i < rowA.size(); ++i)
        squaredError += (double(rowA[i]) - rowB[i]) * (double(rowA[i]) - rowB[i]);
      window.push_back({BlurRow(rowA, rowB, 0, width, weights), BlurRow(rowA, rowB, 1, width, weights),
                        BlurRow(rowA, rowB, 2, width, weights)});
      if (window.size() < 2 * kRadius + 1)
        continue;
      for (int channel = 0; channel < 3; ++channel)
        for (size_t x = 0; x < window[0][0].size(); ++x) {
          std::array<double, 5> m{};
          for (int i = 0; i <= 2 * kRadius; ++i)
            for (int k = 0; k < 5; ++k)
              m[k] += weights[i] * window[i][channel][x][k];
          double varA = m[2] - m[0] * m[0], varB = m[3] - m[1] * m[1], cov = m[4] - m[0] * m[1];
          ssim += (2 * m[0] * m[1] + kC1) * (2 * cov + kC2) /
                  ((m[0] * m[0] + m[1] * m[1] + kC1) * (varA + varB + kC2));
          ++windows;
        }
      window.pop_front();
    }
    double mse = squaredError / (double(width) * height * 3);
    std::printf("%.5f %.3f\n", ssim / double(windows), mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse));
    return 0;
  } catch (const pxcodec::CodecError &error) {
    std::fprintf(stderr, "picture-similarity: %s\n", error.what());
    return 1;
  }
}
