#include "JpegTrellisCompressor.h"

#include "JpegMcuRowPlanes.h"
#include "JpegOptimalTable.h"
#include "JpegQuantTables.h"
#include "JpegSymbolCounts.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace pxcodec {
namespace {

constexpr uint32_t kFirstLookEvery = 4; // MCU rows: the first look takes one in so many

using AcCounts = std::array<JpegSymbolCounts::Table, 2>;
using BitCosts = std::array<JpegBitCosts, 2>; // luminance, chroma

// Counts the AC symbols of a quantised block into counts, as a sequential scan would code them.
void CountAcSymbols(const JCOEF *block, JpegSymbolCounts::Table &counts) {
  int run = 0;
  for (int k = 1; k < DCTSIZE2; ++k) {
    int value = block[kZigzagToNatural[k]];
    if (value == 0) {
      ++run;
      continue;
    }
    for (; run > 15; run -= 16)
      ++counts[0xF0];
    int magnitude = value < 0 ? -value : value;
    ++counts[run << 4 | std::bit_width(static_cast<unsigned>(magnitude))];
    run = 0;
  }
  if (run > 0)
    ++counts[0x00];
}

// One picture's pass: the planes of each MCU row, quantised into the coefficient arrays or counted.
class CoefficientPass {
public:
  CoefficientPass(jpeg_compress_struct &info, JpegErrorManager &errors, const JpegTrellisJob &job,
                  const std::array<jvirt_barray_ptr, MAX_COMPONENTS> &arrays)
      : info_(info), errors_(errors), job_(job), arrays_(arrays), planes_(job.picture),
        band_(job.picture.rowBytes() * planes_.mcuHeight()) {}

  uint32_t mcuRows() const { return planes_.mcuRows(); }

  // Quantises one MCU row into the arrays (written in order, once) or, when counts is given, only
  // counts its symbols.
  void quantise(uint32_t mcuRow, const BitCosts *costs, AcCounts *counts) {
    loadMcuRow(mcuRow);
    JBLOCK scratch;
    for (int c = 0; c < planes_.components(); ++c) {
      size_t table = c == 0 ? 0 : 1;
      JpegQuantiser quantiser{info_.quant_tbl_ptrs[info_.comp_info[c].quant_tbl_no]->quantval,
                              costs ? &(*costs)[table] : nullptr};
      int across = planes_.blocksAcross(c);
      for (int blockRow = 0; blockRow < across; ++blockRow) {
        JBLOCKROW blocks = counts ? nullptr : blockRowOf(c, mcuRow * JDIMENSION(across) + JDIMENSION(blockRow));
        for (uint32_t x = 0; x < planes_.mcusPerRow() * uint32_t(across); ++x) {
          JCOEF *block = counts ? scratch : blocks[x];
          QuantiseBlock(ForwardDct(planes_.block(c, x, uint32_t(blockRow))), quantiser, block);
          if (counts)
            CountAcSymbols(block, (*counts)[table]);
        }
      }
    }
  }

private:
  void loadMcuRow(uint32_t mcuRow) {
    uint32_t top = mcuRow * planes_.mcuHeight();
    uint32_t count = std::min(planes_.mcuHeight(), job_.picture.height - top);
    for (uint32_t y = 0; y < count; ++y)
      job_.readRow(top + y, band_.data() + y * job_.picture.rowBytes());
    planes_.load(band_.data(), count);
  }

  JBLOCKROW blockRowOf(int component, JDIMENSION row) {
    JBLOCKARRAY rows = nullptr;
    CallJpeg(errors_, [&] {
      rows = info_.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info_), arrays_[size_t(component)],
                                           row, 1, TRUE);
    });
    return rows[0];
  }

  jpeg_compress_struct &info_;
  JpegErrorManager &errors_;
  const JpegTrellisJob &job_;
  const std::array<jvirt_barray_ptr, MAX_COMPONENTS> &arrays_;
  JpegMcuRowPlanes planes_;
  std::vector<uint8_t> band_;
};

// The code lengths of optimal tables for some MCU rows quantised by rounding.
JpegTrellisLengths FirstLook(CoefficientPass &pass, int components) {
  AcCounts counts{};
  for (uint32_t mcuRow = 0; mcuRow < pass.mcuRows(); mcuRow += kFirstLookEvery)
    pass.quantise(mcuRow, nullptr, &counts);
  JpegTrellisLengths lengths{};
  for (size_t table = 0; table < size_t(std::min(components, 2)); ++table)
    lengths[table] = CodeLengthsOf(MakeOptimalHuffmanTable(counts[table]));
  return lengths;
}

} // namespace

JpegTrellisCompressor::JpegTrellisCompressor(jpeg_destination_mgr *destination) {
  info_.err = PrepareJpegErrors(errors_);
  CallJpeg(errors_, [&] { jpeg_create_compress(&info_); });
  info_.dest = destination;
}

JpegTrellisCompressor::~JpegTrellisCompressor() { jpeg_destroy_compress(&info_); }

void JpegTrellisCompressor::configure(const JpegTrellisJob &job) {
  CallJpeg(errors_, [&] {
    ConfigureJpeg(info_, job.picture, job.settings.quality);
    UseGentleQuantTables(info_, job.settings.quality);
    info_.optimize_coding = TRUE;
    jpeg_simple_progression(&info_);
  });
}

void JpegTrellisCompressor::compress(const JpegTrellisJob &job) {
  configure(job);
  std::array<jvirt_barray_ptr, MAX_COMPONENTS> arrays{};
  JpegMcuRowPlanes shape(job.picture);
  CallJpeg(errors_, [&] {
    for (int c = 0; c < info_.num_components; ++c) {
      const jpeg_component_info &component = info_.comp_info[c];
      arrays[size_t(c)] = info_.mem->request_virt_barray(
          reinterpret_cast<j_common_ptr>(&info_), JPOOL_IMAGE, FALSE,
          shape.mcusPerRow() * JDIMENSION(component.h_samp_factor),
          shape.mcuRows() * JDIMENSION(component.v_samp_factor), JDIMENSION(component.v_samp_factor));
    }
    info_.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&info_));
  });
  CoefficientPass pass(info_, errors_, job, arrays);
  JpegTrellisLengths lengths = FirstLook(pass, info_.num_components);
  // Large: kept off the stack of the pool's threads.
  auto costs = std::make_unique<BitCosts>();
  for (size_t table = 0; table < costs->size(); ++table)
    (*costs)[table] = MakeBitCosts(lengths[table], job.settings.lambda);
  for (uint32_t mcuRow = 0; mcuRow < pass.mcuRows(); ++mcuRow)
    pass.quantise(mcuRow, job.settings.lambda > 0 ? costs.get() : nullptr, nullptr);
  CallJpeg(errors_, [&] {
    jpeg_write_coefficients(&info_, arrays.data());
    if (job.markers)
      WriteJpegMarkers(info_, *job.markers);
    jpeg_finish_compress(&info_);
  });
}

} // namespace pxcodec
