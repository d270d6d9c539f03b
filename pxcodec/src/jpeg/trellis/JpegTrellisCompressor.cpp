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
constexpr size_t kExpectedCompression = 8; // a picture's rows to its JPEG's bytes, at least

// Besides libjpeg's own script (successive approximation), two of spectral selection alone: the DC
// of every component, then luminance in two bands, then each chroma whole. Screen content packs
// smaller that way, photographs one way or the other by a percent.
constexpr jpeg_scan_info kColourBands8[] = {
    {3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 8, 0, 0}, {1, {0}, 9, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
constexpr jpeg_scan_info kColourBands2[] = {
    {3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 2, 0, 0}, {1, {0}, 3, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
constexpr jpeg_scan_info kGreyBands8[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 8, 0, 0}, {1, {0}, 9, 63, 0, 0}};
constexpr jpeg_scan_info kGreyBands2[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 2, 0, 0}, {1, {0}, 3, 63, 0, 0}};

template <size_t N> JpegScanScript Script(const jpeg_scan_info (&scans)[N]) { return {scans, int(N)}; }

std::array<JpegScanScript, 3> ScriptsFor(int components) {
  if (components == 1)
    return {JpegScanScript{}, Script(kGreyBands8), Script(kGreyBands2)};
  return {JpegScanScript{}, Script(kColourBands8), Script(kColourBands2)};
}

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
                               const JpegQuantisers &quantisers, AcCounts *counts) {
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
JpegTrellisLengths FirstLook(const JpegTrellisJob &job, JpegMcuRowPlanes &planes, const JpegQuantisers &rounding,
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

JpegTrellisCompressor::JpegTrellisCompressor() {
  info_.err = PrepareJpegErrors(errors_);
  CallJpeg(errors_, [&] { jpeg_create_compress(&info_); });
  info_.dest = destination_.manager();
}

JpegTrellisCompressor::~JpegTrellisCompressor() { jpeg_destroy_compress(&info_); }

void JpegTrellisCompressor::configure(const JpegTrellisJob &job, const JpegScanScript &script) {
  CallJpeg(errors_, [&] {
    ConfigureJpeg(info_, job.picture, kDefaultJpegQuality);
    UseQuantSteps(info_, job.settings.steps);
    info_.optimize_coding = TRUE;
    if (script.scans == nullptr) {
      jpeg_simple_progression(&info_);
    } else {
      info_.scan_info = script.scans;
      info_.num_scans = script.count;
    }
  });
}

std::vector<uint8_t> JpegTrellisCompressor::compress(const JpegTrellisJob &job) {
  configure(job, {});
  JpegMcuRowPlanes planes(job.picture);
  JpegQuantisers quantisers;
  for (int c = 0; c < info_.num_components; ++c)
    quantisers.byComponent[size_t(c)].steps = info_.quant_tbl_ptrs[info_.comp_info[c].quant_tbl_no]->quantval;
  JpegTrellisLengths lengths = FirstLook(job, planes, quantisers, info_.num_components);
  // Large: kept off the stack.
  auto costs = std::make_unique<BitCosts>();
  for (size_t table = 0; table < costs->size(); ++table)
    (*costs)[table] = MakeBitCosts(lengths[table], job.settings.lambda);
  for (int c = 0; c < info_.num_components; ++c)
    quantisers.byComponent[size_t(c)].costs = &(*costs)[c == 0 ? 0 : 1];

  JpegScanScript script = smallestScript(job, planes, quantisers);
  configure(job, script);
  requestArrays(planes);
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
  return finish(job);
}

// The script that packs a sample of the picture smallest: the MCU rows of the first look, quantised
// as the picture will be and stacked into a picture of their own.
JpegScanScript JpegTrellisCompressor::smallestScript(const JpegTrellisJob &job, JpegMcuRowPlanes &planes,
                                                     const JpegQuantisers &quantisers) {
  std::vector<JpegQuantisedMcuRow> sample;
  for (uint32_t mcuRow = 0; mcuRow < planes.mcuRows(); mcuRow += kFirstLookEvery)
    sample.push_back(QuantiseMcuRow(planes, ReadMcuRow(job, planes, mcuRow), job.picture.rowBytes(), quantisers, nullptr));
  JpegTrellisJob sampleJob = job;
  sampleJob.picture.height = static_cast<uint32_t>(sample.size()) * planes.mcuHeight();
  sampleJob.markers = nullptr;
  JpegMcuRowPlanes sampleShape(sampleJob.picture);
  JpegScanScript smallest;
  size_t smallestBytes = 0;
  for (const JpegScanScript &script : ScriptsFor(info_.num_components)) {
    configure(sampleJob, script);
    requestArrays(sampleShape);
    for (uint32_t mcuRow = 0; mcuRow < sample.size(); ++mcuRow)
      store(sampleShape, mcuRow, sample[mcuRow]);
    size_t bytes = finish(sampleJob).size();
    if (smallestBytes == 0 || bytes < smallestBytes) {
      smallest = script;
      smallestBytes = bytes;
    }
  }
  return smallest;
}

// Writes the file from the coefficients stored and returns it.
std::vector<uint8_t> JpegTrellisCompressor::finish(const JpegTrellisJob &job) {
  destination_.expect(job.picture.rowBytes() * job.picture.height / kExpectedCompression);
  CallJpeg(errors_, [&] {
    jpeg_write_coefficients(&info_, arrays_.data());
    if (job.markers)
      WriteJpegMarkers(info_, *job.markers);
    jpeg_finish_compress(&info_);
  });
  return destination_.take();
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
