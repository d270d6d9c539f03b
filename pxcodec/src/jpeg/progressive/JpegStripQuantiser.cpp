#include "JpegStripQuantiser.h"

#include <algorithm>
#include <vector>

namespace pxcodec {

JpegStripComponents JpegStripQuantiser::quantise(const JpegPicture &picture, const JpegStripLayout &layout,
                                                 const uint8_t *rows, uint32_t count,
                                                 const JpegComponentQuantisers &quantisers,
                                                 JpegStripMasking masking) {
  if (!planes_)
    planes_.emplace(picture);
  JpegStripComponents strip;
  uint32_t mcuRows = (count + layout.mcuHeight() - 1) / layout.mcuHeight();
  for (int c = 0; c < layout.components(); ++c) {
    strip[size_t(c)] = JpegComponentBlocks(layout.blocksAcross(c));
    strip[size_t(c)].reserve(size_t{layout.blocksAcross(c)} * layout.sampling(c) * mcuRows);
  }
  JCOEF block[DCTSIZE2];
  std::vector<float> mcuTerms(layout.mcusPerRow()); // the sum of each MCU's luminance terms
  uint32_t lumaAcross = layout.sampling(0);
  float lumaBlocks = float(lumaAcross * lumaAcross);
  for (uint32_t top = 0; top < count; top += layout.mcuHeight()) {
    planes_->load(rows + size_t{top} * picture.rowBytes(), std::min(layout.mcuHeight(), count - top));
    std::fill(mcuTerms.begin(), mcuTerms.end(), 0.0f);
    for (int c = 0; c < layout.components(); ++c)
      for (uint32_t y = 0; y < layout.sampling(c); ++y)
        for (uint32_t x = 0; x < layout.blocksAcross(c); ++x) {
          JpegBlock coefficients = ForwardDct(planes_->block(c, x, y));
          float term = c == 0 ? JpegMaskingTerm(coefficients) : mcuTerms[x] / lumaBlocks;
          if (c == 0) {
            mcuTerms[x / lumaAcross] += term;
            if (masking.seen)
              masking.seen->add(term);
          }
          uint64_t acPositions = QuantiseBlock(coefficients, quantisers[size_t(c)], block,
                                               JpegBitWeight(term, masking.typical));
          strip[size_t(c)].add(block, acPositions);
        }
  }
  return strip;
}

} // namespace pxcodec
