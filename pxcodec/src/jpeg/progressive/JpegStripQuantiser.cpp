#include "JpegStripQuantiser.h"

#include <algorithm>

namespace pxcodec {

JpegStripComponents JpegStripQuantiser::quantise(const JpegPicture &picture, const JpegStripLayout &layout,
                                                 const uint8_t *rows, uint32_t count,
                                                 const JpegComponentQuantisers &quantisers) {
  if (!planes_)
    planes_.emplace(picture);
  JpegStripComponents strip;
  uint32_t mcuRows = (count + layout.mcuHeight() - 1) / layout.mcuHeight();
  for (int c = 0; c < layout.components(); ++c) {
    strip[size_t(c)] = JpegComponentBlocks(layout.blocksAcross(c));
    strip[size_t(c)].reserve(size_t{layout.blocksAcross(c)} * layout.sampling(c) * mcuRows);
  }
  JCOEF block[DCTSIZE2];
  for (uint32_t top = 0; top < count; top += layout.mcuHeight()) {
    planes_->load(rows + size_t{top} * picture.rowBytes(), std::min(layout.mcuHeight(), count - top));
    for (int c = 0; c < layout.components(); ++c)
      for (uint32_t y = 0; y < layout.sampling(c); ++y)
        for (uint32_t x = 0; x < layout.blocksAcross(c); ++x) {
          uint64_t acPositions = QuantiseBlock(ForwardDct(planes_->block(c, x, y)), quantisers[size_t(c)], block);
          strip[size_t(c)].add(block, acPositions);
        }
  }
  return strip;
}

} // namespace pxcodec
