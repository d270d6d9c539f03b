// Flood fills by spans: the pixels reached are those a pixel-by-pixel search reaches, each charged once,
// and the fill works only where it fills.
#include "WmfFloodFill.h"

#include <QImage>
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>

namespace {

constexpr QRgb kWall = 0xFF000000, kFloor = 0xFFFFFFFF;

using Pixels = std::set<std::pair<int, int>>;

// The 4-connected pixels the rule fills, found one pixel at a time.
Pixels ReachedOneByOne(const QImage &image, QPoint seed, pxcodec::FloodRule rule) {
  Pixels reached;
  if (!rule.fills(image.pixel(seed)))
    return reached;
  std::deque<QPoint> queue{seed};
  reached.insert({seed.x(), seed.y()});
  while (!queue.empty()) {
    QPoint p = queue.front();
    queue.pop_front();
    for (QPoint next : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)})
      if (image.rect().contains(next) && rule.fills(image.pixel(next)) && reached.insert({next.x(), next.y()}).second)
        queue.push_back(next);
  }
  return reached;
}

struct Fill {
  Pixels painted;
  uint64_t charged = 0;
};

Fill FillOnce(pxcodec::FloodFiller &filler, const QImage &image, QPoint seed, pxcodec::FloodRule rule) {
  Fill fill;
  filler.fill(image, seed, rule, [&](uint64_t pixels) { fill.charged += pixels; },
              [&](const QRegion &piece) {
                for (const QRect &rect : piece)
                  for (int y = rect.top(); y <= rect.bottom(); ++y)
                    for (int x = rect.left(); x <= rect.right(); ++x)
                      EXPECT_TRUE(fill.painted.insert({x, y}).second) << "painted twice: " << x << "," << y;
              });
  return fill;
}

// Mazes of walls at random, dense enough for many bends, pockets and runs that meet from both sides.
QImage Maze(int width, int height, unsigned seed, double walls) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(seed);
  std::bernoulli_distribution wall(walls);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, wall(random) ? kWall : kFloor);
  return image;
}

TEST(FloodFill, ReachesWhatAPixelByPixelSearchReachesAndChargesEachPixelOnce) {
  pxcodec::FloodFiller filler; // one filler for every fill, as a player keeps one for its picture
  for (unsigned seed = 1; seed <= 20; ++seed) {
    for (bool surface : {false, true}) {
      QImage image = Maze(97, 61, seed, 0.2 + 0.02 * (seed % 10));
      pxcodec::FloodRule rule{(surface ? kFloor : kWall) & 0x00FFFFFF, surface};
      for (QPoint start : {QPoint(0, 0), QPoint(48, 30), QPoint(96, 60)}) {
        Pixels expected = ReachedOneByOne(image, start, rule);
        Fill fill = FillOnce(filler, image, start, rule);
        EXPECT_EQ(fill.painted, expected) << "maze " << seed << " from " << start.x() << "," << start.y();
        EXPECT_EQ(fill.charged, expected.size());
      }
    }
  }
}

TEST(FloodFill, ALimitThrownFromTheChargeStopsTheFill) {
  pxcodec::FloodFiller filler;
  QImage image = Maze(64, 64, 7, 0);
  bool painted = false;
  uint64_t charged = 0;
  auto charge = [&](uint64_t pixels) {
    if ((charged += pixels) > 64 * 10)
      throw std::runtime_error("over");
  };
  EXPECT_THROW(filler.fill(image, QPoint(5, 5), {kWall & 0x00FFFFFF, false}, charge, [&](const QRegion &) { painted = true; }),
               std::runtime_error);
  EXPECT_FALSE(painted);
  EXPECT_LE(charged, 64 * 11u);
}

} // namespace
