// Flood fills by spans: from the seed, the run of fillable pixels along its row, then the runs in the
// rows above and below that touch it, and so on. The work is proportional to the pixels filled and
// their border, never to the size of the picture, so many small fills on a large picture stay cheap.
#pragma once

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <vector>

namespace pxcodec {

// Which pixels a fill takes: those that differ from a border colour, or those of a surface colour.
struct FloodRule {
  QRgb colour = 0; // RGB, alpha ignored
  bool surface = false;
  bool fills(QRgb pixel) const { return ((pixel & 0x00FFFFFF) == colour) == surface; }
};

class FloodFiller {
public:
  // Finds the pixels of image (32 bits a pixel) 4-connected to seed that the rule fills. Each run
  // found is passed to charge first, which may throw to stop a fill that costs too much; the region
  // filled is then passed to paint in pieces of at most a few thousand rectangles.
  void fill(const QImage &image, QPoint seed, FloodRule rule, const std::function<void(uint64_t pixels)> &charge,
            const std::function<void(const QRegion &piece)> &paint);

private:
  bool reached(int x, int y) const;
  void markRun(int y, int left, int right);
  void paintAndClear(const QRect &bounds, const std::function<void(const QRegion &piece)> &paint);

  // One bit a pixel, rows word-aligned; clear between fills, so that a fill touches only its own bits.
  std::vector<uint64_t> reached_;
  size_t wordsPerRow_ = 0;
  QSize size_;
};

} // namespace pxcodec
