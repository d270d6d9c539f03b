#include "JpegTrellisCompressor.h"

#include "JpegMcuRowPlanes.h"
#include "OrderedPool.h"
#include "JpegOptimalTable.h"
#include "JpegQuantTables.h"
#include "JpegSymbolCounts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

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

// What quantises the blocks of each component: its table and the bit costs its trellis weighs (null
// to round).
struct Quantisers {
  std::array<JpegQuantiser, MAX_COMPONENTS> byComponent{};
};

// The rows of the picture that MCU row mcuRow covers, one after another.
std::vector<uint8_t> ReadMcuRow(const JpegTrellisJob &job, const JpegMcuRowPlanes &shape, uint32_t mcuRow) {
  uint32_t top = mcuRow * shape.mcuHeight();
  uint32_t count = std::min(shape.mcuHeight(), job.picture.height - top);
  std::vector<uint8_t> band(job.picture.rowBytes() * count);
  for (uint32_t y = 0; y < count; ++y)
    job.readRow(top + y, band.data() + y * job.picture.rowBytes());
  return band;
}

// Quantises the MCU row the band holds; counts its AC symbols too when counts is given.
JpegQuantisedMcuRow QuantiseMcuRow(JpegMcuRowPlanes &planes, const std::vector<uint8_t> &band, size_t rowBytes,
                               const Quantisers &quantisers, AcCounts *counts) {
  planes.load(band.data(), static_cast<uint32_t>(band.size() / rowBytes));
  JpegQuantisedMcuRow quantised;
  for (int c = 0; c < planes.components(); ++c) {
    int across = planes.blocksAcross(c);
    uint32_t width = planes.mcusPerRow() * uint32_t(across);
    std::vector<std::array<JCOEF, DCTSIZE2>> &blocks = quantised[size_t(c)];
    blocks.resize(size_t{width} * uint32_t(across));
    for (int blockRow = 0; blockRow < across; ++blockRow)
      for (uint32_t x = 0; x < width; ++x) {
        JCOEF *block = blocks[size_t(blockRow) * width + x].data();
        QuantiseBlock(ForwardDct(planes.block(c, x, uint32_t(blockRow))), quantisers.byComponent[size_t(c)], block);
        if (counts)
          CountAcSymbols(block, (*counts)[c == 0 ? 0 : 1]);
      }
  }
  return quantised;
}

// A pool thread's planes, made for the picture on its first MCU row.
struct RowWorker {
  std::optional<JpegMcuRowPlanes> planes;
};

// The code lengths of optimal tables for some MCU rows quantised by rounding.
JpegTrellisLengths FirstLook(const JpegTrellisJob &job, JpegMcuRowPlanes &planes, const Quantisers &rounding,
                             int components) {
  AcCounts counts{};
  for (uint32_t mcuRow = 0; mcuRow < planes.mcuRows(); mcuRow += kFirstLookEvery)
    QuantiseMcuRow(planes, ReadMcuRow(job, planes, mcuRow), job.picture.rowBytes(), rounding, &counts);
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
  JpegMcuRowPlanes planes(job.picture);
  requestArrays(planes);
  Quantisers quantisers;
  for (int c = 0; c < info_.num_components; ++c)
    quantisers.byComponent[size_t(c)].steps = info_.quant_tbl_ptrs[info_.comp_info[c].quant_tbl_no]->quantval;
  JpegTrellisLengths lengths = FirstLook(job, planes, quantisers, info_.num_components);
  // Large: kept off the stack.
  auto costs = std::make_unique<BitCosts>();
  for (size_t table = 0; table < costs->size(); ++table)
    (*costs)[table] = MakeBitCosts(lengths[table], job.settings.lambda);
  for (int c = 0; c < info_.num_components; ++c)
    quantisers.byComponent[size_t(c)].costs = &(*costs)[c == 0 ? 0 : 1];

  OrderedPool<JpegQuantisedMcuRow, RowWorker> pool(job.threads);
  uint32_t stored = 0;
  for (uint32_t mcuRow = 0; mcuRow < planes.mcuRows(); ++mcuRow) {
    while (pool.full())
      store(planes, stored++, pool.takeOldest());
    pool.queue([&job, &quantisers, band = ReadMcuRow(job, planes, mcuRow)](RowWorker &worker) {
      if (!worker.planes)
        worker.planes.emplace(job.picture);
      return QuantiseMcuRow(*worker.planes, band, job.picture.rowBytes(), quantisers, nullptr);
    });
  }
  while (!pool.empty())
    store(planes, stored++, pool.takeOldest());
  CallJpeg(errors_, [&] {
    jpeg_write_coefficients(&info_, arrays_.data());
    if (job.markers)
      WriteJpegMarkers(info_, *job.markers);
    jpeg_finish_compress(&info_);
  });
}

void JpegTrellisCompressor::requestArrays(const JpegMcuRowPlanes &shape) {
  CallJpeg(errors_, [&] {
    for (int c = 0; c < info_.num_components; ++c) {
      const jpeg_component_info &component = info_.comp_info[c];
      arrays_[size_t(c)] = info_.mem->request_virt_barray(
          reinterpret_cast<j_common_ptr>(&info_), JPOOL_IMAGE, FALSE,
          shape.mcusPerRow() * JDIMENSION(component.h_samp_factor),
          shape.mcuRows() * JDIMENSION(component.v_samp_factor), JDIMENSION(component.v_samp_factor));
    }
    info_.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&info_));
  });
}

// The arrays are written in order, once.
void JpegTrellisCompressor::store(const JpegMcuRowPlanes &shape, uint32_t mcuRow, const JpegQuantisedMcuRow &quantised) {
  for (int c = 0; c < info_.num_components; ++c) {
    int across = shape.blocksAcross(c);
    size_t width = size_t{shape.mcusPerRow()} * uint32_t(across);
    for (int blockRow = 0; blockRow < across; ++blockRow) {
      JBLOCKARRAY rows = nullptr;
      CallJpeg(errors_, [&] {
        rows = info_.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info_), arrays_[size_t(c)],
                                             mcuRow * JDIMENSION(across) + JDIMENSION(blockRow), 1, TRUE);
      });
      std::memcpy(rows[0], quantised[size_t(c)][size_t(blockRow) * width].data(), width * sizeof(JBLOCK));
    }
  }
}

} // namespace pxcodec
