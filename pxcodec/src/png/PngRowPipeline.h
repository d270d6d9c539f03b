// Runs the stages of row decoding on threads of their own (the last on the calling thread), passing
// rows through a ring of a few row buffers: one stage inflates rows while the next unfilters earlier
// ones and the last converts and writes earlier ones still. When the thread budget allows fewer
// threads than stages, the last stages take turns on the calling thread. Each stage takes rows in order, so the
// result does not depend on timing, and the memory held is a few rows whatever the picture's height.
#pragma once

#include "CodecSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace pxcodec {

// The buffers rows pass through; a stage may use the rows it works on and those before them that
// the ring still holds (at least one).
class RowRing {
public:
  RowRing(uint32_t slots, size_t rowBytes) : slots_(slots), rowBytes_(rowBytes), buffers_(slots * rowBytes) {}
  uint8_t *row(uint32_t y) { return buffers_.data() + (y % slots_) * rowBytes_; }
  uint32_t slots() const { return slots_; }

private:
  uint32_t slots_;
  size_t rowBytes_;
  std::vector<uint8_t> buffers_;
};

struct RowStage {
  // Works on row y, and on later rows if it wants, of those the stage before has finished; returns
  // how many rows it finished, at least one.
  std::function<uint32_t(uint32_t y, RowRing &ring)> work;
  // How many rows from y on the stage before must have finished when work is called.
  uint32_t rowsAhead = 1;
};

// Runs the stages over rows 0 to rows - 1, each row in a buffer of rowBytes, on the threads the
// settings allow. An exception from any stage stops them all and is raised here.
void RunRowPipeline(uint32_t rows, size_t rowBytes, std::span<const RowStage> stages, const CodecSettings &settings);

} // namespace pxcodec
