#include "PngRowPipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using pxcodec::RowRing;
using pxcodec::RowStage;

constexpr uint32_t kRows = 2000;
constexpr size_t kRowBytes = 64 << 10; // a ring of few rows, so that its buffers are reused many times

void Stamp(uint8_t *row, uint32_t y) { std::memcpy(row, &y, sizeof y); }
uint32_t StampOf(const uint8_t *row) {
  uint32_t y;
  std::memcpy(&y, row, sizeof y);
  return y;
}

// Each test runs with a thread a stage, with the last two stages taking turns on one thread, and with
// all of them taking turns on one.
class PngRowPipeline : public testing::TestWithParam<unsigned> {
protected:
  pxcodec::CodecSettings settings() const { return {.threads = GetParam()}; }
};

TEST_P(PngRowPipeline, PassesEveryRowThroughEveryStageInOrder) {
  std::vector<uint32_t> seen;
  bool previousRowsIntact = true;
  const RowStage stages[] = {
      {[](uint32_t y, RowRing &ring) {
        Stamp(ring.row(y), y);
        return 1u;
      }},
      // Works on two rows at a time where it can, reading the row before them, as unfiltering does.
      {[&](uint32_t y, RowRing &ring) {
         previousRowsIntact &= y == 0 || StampOf(ring.row(y - 1)) == 10 * (y - 1);
         uint32_t rows = y % 3 == 0 && y + 1 < kRows ? 2 : 1;
         for (uint32_t i = y; i < y + rows; ++i) {
           previousRowsIntact &= StampOf(ring.row(i)) == i;
           Stamp(ring.row(i), 10 * i);
         }
         return rows;
       },
       2},
      {[&](uint32_t y, RowRing &ring) {
        seen.push_back(StampOf(ring.row(y)));
        return 1u;
      }},
  };
  pxcodec::RunRowPipeline(kRows, kRowBytes, stages, settings());
  EXPECT_TRUE(previousRowsIntact);
  ASSERT_EQ(seen.size(), kRows);
  for (uint32_t y = 0; y < kRows; ++y)
    ASSERT_EQ(seen[y], 10 * y);
}

TEST_P(PngRowPipeline, StopsEveryStageAndRaisesTheFirstFault) {
  for (size_t failing : {0, 1, 2}) {
    SCOPED_TRACE(failing);
    std::vector<RowStage> stages;
    for (size_t stage = 0; stage < 3; ++stage)
      stages.push_back({[=](uint32_t y, RowRing &) {
        if (stage == failing && y == kRows / 2)
          throw std::runtime_error("stage " + std::to_string(stage));
        return 1u;
      }});
    try {
      pxcodec::RunRowPipeline(kRows, kRowBytes, stages, settings());
      FAIL() << "no fault raised";
    } catch (const std::runtime_error &error) {
      EXPECT_EQ(error.what(), "stage " + std::to_string(failing));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Budgets, PngRowPipeline, testing::Values(3u, 2u, 1u),
                         [](const testing::TestParamInfo<unsigned> &info) {
                           return info.param == 3 ? std::string("OnThreads")
                                  : info.param == 2 ? std::string("TwoThreads")
                                                    : std::string("InTurn");
                         });

} // namespace
