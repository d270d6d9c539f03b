#include "JpegFirstLook.h"

#include "JpegScanCoding.h"
#include "JpegStripQuantiser.h"
#include "JpegSymbolTally.h"
#include "OrderedPool.h"

#include <algorithm>

namespace pxcodec {
namespace {

constexpr uint32_t kEvery = 4;                  // MCU rows: at most one in so many is looked at
constexpr uint64_t kMostPixels = uint64_t{1} << 20; // and no more pixels than this, on a large picture

using AcCounts = std::array<JpegTableTotals, 2>;

struct Look {
  AcCounts counts{};
  JpegMaskingMean masking;
};

// Counts the AC symbols of a component's blocks into counts as a sequential scan codes them: each
// block's band 1-63 on its own, closed by its own end of block.
void CountAcSymbols(const JpegComponentBlocks &blocks, JpegTableTotals &counts) {
  for (size_t block = 0; block < blocks.count(); ++block) {
    uint32_t emptyBands = 0;
    CodeBlockBand(blocks.acBegin(block), blocks.acEnd(block), JpegBand{}, emptyBands, counts);
    detail::CodeEmptyBands(emptyBands, counts);
  }
}

uint32_t RowsBetweenLooks(const JpegStripLayout &layout) {
  uint64_t mcuRowPixels = uint64_t{layout.mcusPerRow()} * layout.mcuHeight() * layout.mcuHeight();
  uint64_t looks = std::max<uint64_t>(1, kMostPixels / mcuRowPixels);
  return std::max<uint32_t>(kEvery, static_cast<uint32_t>((layout.mcuRows() + looks - 1) / looks));
}

std::vector<uint8_t> ReadMcuRow(JpegBitmapRows &rows, const JpegStripLayout &layout, uint32_t mcuRow) {
  const JpegPicture &picture = rows.picture();
  uint32_t top = mcuRow * layout.mcuHeight();
  uint32_t count = std::min(layout.mcuHeight(), picture.height - top);
  std::vector<uint8_t> band(picture.rowBytes() * count);
  rows.rewind(top);
  for (uint32_t y = 0; y < count; ++y)
    rows.read(band.data() + y * picture.rowBytes());
  return band;
}

} // namespace

JpegFirstLook LookAtPicture(JpegBitmapRows &rows, const JpegStripLayout &layout, const JpegQuantSteps &steps,
                                     unsigned threads) {
  const JpegPicture &picture = rows.picture();
  JpegComponentQuantisers rounding{JpegQuantiser{steps.luminance.data(), nullptr},
                                   JpegQuantiser{steps.chroma.data(), nullptr},
                                   JpegQuantiser{steps.chroma.data(), nullptr}};
  Look look;
  OrderedPool<Look, JpegStripQuantiser> pool(threads);
  auto take = [&] {
    Look some = pool.takeOldest();
    for (size_t table = 0; table < look.counts.size(); ++table)
      look.counts[table].add(some.counts[table]);
    look.masking.add(some.masking);
  };
  for (uint32_t mcuRow = 0; mcuRow < layout.mcuRows(); mcuRow += RowsBetweenLooks(layout)) {
    while (pool.full())
      take();
    pool.queue([&, band = ReadMcuRow(rows, layout, mcuRow)](JpegStripQuantiser &quantiser) {
      uint32_t count = static_cast<uint32_t>(band.size() / picture.rowBytes());
      Look some;
      JpegStripComponents blocks = quantiser.quantise(picture, layout, band.data(), count, rounding, {0, &some.masking});
      for (int c = 0; c < layout.components(); ++c)
        CountAcSymbols(blocks[size_t(c)], some.counts[c == 0 ? 0 : 1]);
      return some;
    });
  }
  while (!pool.empty())
    take();
  JpegFirstLook result{{}, picture.fullChroma ? 0 : look.masking.mean()};
  for (size_t table = 0; table < size_t(std::min(layout.components(), 2)); ++table)
    result.lengths[table] = CodeLengthsOf(MakeOptimalHuffmanTable(look.counts[table].symbols));
  return result;
}

} // namespace pxcodec
