#include "WmfRasterOperation.h"

#include <cmath>
#include <vector>

namespace pxcodec {
namespace {

constexpr uint8_t kSourceCopyIndex = 0xCC;

uint32_t Blend(uint32_t source, uint32_t destination) {
  uint32_t alpha = qAlpha(source);
  if (alpha == 255)
    return source;
  auto mix = [alpha](int s, int d) { return (s * int(alpha) + d * int(255 - alpha) + 127) / 255; };
  return qRgb(mix(qRed(source), qRed(destination)), mix(qGreen(source), qGreen(destination)),
              mix(qBlue(source), qBlue(destination)));
}

// Source pixel positions along one axis for each destination pixel, -1 outside the source.
std::vector<int> SourcePositions(int destinationStart, int destinationLength, double sourceStart, double sourceLength,
                                 bool mirror, int sourceLimit, int from, int to) {
  std::vector<int> positions(size_t(to - from));
  for (int d = from; d < to; ++d) {
    int offset = mirror ? destinationStart + destinationLength - 1 - d : d - destinationStart;
    int s = int(std::floor(sourceStart + (offset + 0.5) * sourceLength / destinationLength));
    positions[size_t(d - from)] = s >= 0 && s < sourceLimit ? s : -1;
  }
  return positions;
}

int Wrap(int value, int size) {
  int r = value % size;
  return r < 0 ? r + size : r;
}

} // namespace

uint8_t RopIndex(uint32_t rasterOperation) { return uint8_t(rasterOperation >> 16); }
bool RopUsesSource(uint8_t index) { return ((index >> 2) & 0x33) != (index & 0x33); }
bool RopUsesPattern(uint8_t index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

uint32_t ApplyRop(uint8_t index, uint32_t pattern, uint32_t source, uint32_t destination) {
  uint32_t result = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if ((index >> bit & 1) == 0)
      continue;
    result |= ((bit & 4) ? pattern : ~pattern) & ((bit & 2) ? source : ~source) & ((bit & 1) ? destination : ~destination);
  }
  return result;
}

void RasterBlit(QImage &target, const QRect &destination, const BlitSource &source, const BlitPattern &pattern,
                uint8_t index, const QRegion &clip) {
  bool usesSource = RopUsesSource(index) && source.image != nullptr;
  bool usesPattern = RopUsesPattern(index) && !pattern.tile.isNull();
  QRegion area = clip.intersected(destination.intersected(target.rect()));
  for (const QRect &rect : area) {
    std::vector<int> columns, rows;
    if (usesSource) {
      columns = SourcePositions(destination.left(), destination.width(), source.rect.left(), source.rect.width(),
                                source.mirrorX, source.image->width(), rect.left(), rect.right() + 1);
      rows = SourcePositions(destination.top(), destination.height(), source.rect.top(), source.rect.height(),
                             source.mirrorY, source.image->height(), rect.top(), rect.bottom() + 1);
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(target.scanLine(y));
      const QRgb *sourceLine = nullptr;
      if (usesSource) {
        int row = rows[size_t(y - rect.top())];
        if (row < 0)
          continue;
        sourceLine = reinterpret_cast<const QRgb *>(source.image->constScanLine(row));
      }
      const QRgb *patternLine = usesPattern ? reinterpret_cast<const QRgb *>(pattern.tile.constScanLine(
                                                  Wrap(y - pattern.origin.y(), pattern.tile.height())))
                                            : nullptr;
      for (int x = rect.left(); x <= rect.right(); ++x) {
        uint32_t s = 0, p = 0;
        if (usesSource) {
          int column = columns[size_t(x - rect.left())];
          if (column < 0)
            continue;
          s = sourceLine[column];
        }
        if (usesPattern) {
          p = patternLine[Wrap(x - pattern.origin.x(), pattern.tile.width())];
          if (qAlpha(p) == 0)
            continue;
        }
        uint32_t d = line[x];
        if (index == kSourceCopyIndex)
          line[x] = Blend(s, d) | 0xFF000000;
        else
          line[x] = (ApplyRop(index, p, s, d) & 0x00FFFFFF) | 0xFF000000;
      }
    }
  }
}

} // namespace pxcodec
