#include "WmfFloodFill.h"

#include <algorithm>
#include <bit>

namespace pxcodec {
namespace {

constexpr int kRectsPerPiece = 4096;

// A pixel to fill from, and the run it was found from, whose own pixels need no second look.
struct Seed {
  int x, y;
  int fromY, fromLeft, fromRight;
};

const QRgb *Row(const QImage &image, int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y)); }

// The first column at or after x, and before end, whose bit in row is `set`; end if none.
int NextWithBit(const uint64_t *row, int x, int end, bool set) {
  while (x < end) {
    uint64_t word = set ? row[x / 64] : ~row[x / 64];
    word &= ~uint64_t{0} << (x % 64);
    if (word != 0)
      return std::min(end, x / 64 * 64 + std::countr_zero(word));
    x = (x / 64 + 1) * 64;
  }
  return end;
}

} // namespace

bool FloodFiller::reached(int x, int y) const {
  return (reached_[size_t(y) * wordsPerRow_ + size_t(x) / 64] >> (x % 64)) & 1;
}

void FloodFiller::markRun(int y, int left, int right) {
  uint64_t *row = reached_.data() + size_t(y) * wordsPerRow_;
  for (int x = left; x <= right; ++x)
    row[x / 64] |= uint64_t{1} << (x % 64);
}

void FloodFiller::fill(const QImage &image, QPoint seed, FloodRule rule, const std::function<void(uint64_t)> &charge,
                       const std::function<void(const QRegion &)> &paint) {
  if (!image.rect().contains(seed) || !rule.fills(Row(image, seed.y())[seed.x()]))
    return;
  if (image.size() != size_) { // a new picture; the bits of the last one are all clear
    size_ = image.size();
    wordsPerRow_ = (size_t(size_.width()) + 63) / 64;
    reached_.assign(wordsPerRow_ * size_t(size_.height()), 0);
  }
  int width = image.width(), height = image.height();
  QRect bounds(seed, QSize(1, 1));
  std::vector<Seed> seeds{{seed.x(), seed.y(), seed.y(), 0, -1}};
  while (!seeds.empty()) {
    Seed at = seeds.back();
    seeds.pop_back();
    int y = at.y;
    if (reached(at.x, y))
      continue;
    const QRgb *row = Row(image, y);
    int left = at.x, right = at.x;
    while (left > 0 && !reached(left - 1, y) && rule.fills(row[left - 1]))
      --left;
    while (right < width - 1 && !reached(right + 1, y) && rule.fills(row[right + 1]))
      ++right;
    charge(uint64_t(right - left + 1));
    markRun(y, left, right);
    bounds |= QRect(left, y, right - left + 1, 1);
    auto look = [&](int next, int from, int to) {
      const QRgb *nextRow = Row(image, next);
      bool inRun = false;
      for (int x = from; x <= to; ++x) {
        bool open = !reached(x, next) && rule.fills(nextRow[x]);
        if (open && !inRun)
          seeds.push_back({x, next, y, left, right});
        inRun = open;
      }
    };
    for (int next : {y - 1, y + 1}) {
      if (next < 0 || next >= height)
        continue;
      if (next != at.fromY || at.fromLeft > at.fromRight) {
        look(next, left, right);
      } else { // the run this one was found from is filled already
        look(next, left, std::min(right, at.fromLeft - 1));
        look(next, std::max(left, at.fromRight + 1), right);
      }
    }
  }
  paintAndClear(bounds, paint);
}

// Turns the marked bits inside bounds into rows of rectangles, clearing them on the way.
void FloodFiller::paintAndClear(const QRect &bounds, const std::function<void(const QRegion &)> &paint) {
  std::vector<QRect> rects;
  auto flush = [&] {
    QRegion piece;
    piece.setRects(rects.data(), int(rects.size()));
    paint(piece);
    rects.clear();
  };
  for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
    uint64_t *row = reached_.data() + size_t(y) * wordsPerRow_;
    int end = bounds.right() + 1;
    for (int x = NextWithBit(row, bounds.left(), end, true); x < end; x = NextWithBit(row, x, end, true)) {
      int after = NextWithBit(row, x, end, false);
      rects.emplace_back(x, y, after - x, 1);
      x = after;
      if (int(rects.size()) == kRectsPerPiece)
        flush();
    }
    std::fill(row + bounds.left() / 64, row + bounds.right() / 64 + 1, 0);
  }
  if (!rects.empty())
    flush();
}

} // namespace pxcodec
