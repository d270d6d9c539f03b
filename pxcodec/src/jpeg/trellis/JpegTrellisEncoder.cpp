#include "JpegTrellisEncoder.h"

#include "JpegErrors.h"
#include "JpegFileDestination.h"
#include "JpegMcuRowPlanes.h"
#include "JpegOptimalTable.h"
#include "JpegQuantTables.h"
#include "JpegSymbolCounts.h"
#include "JpegTrellis.h"

#include <array>
#include <bit>
#include <vector>

namespace pxcodec {
namespace {

constexpr uint32_t kStatisticsEvery = 4; // MCU rows: the first look takes one in so many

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

class TrellisEncoder {
public:
  TrellisEncoder(JpegBitmapRows &rows, OutputFile &file, const JpegTrellisSettings &settings)
      : rows_(rows), settings_(settings), destination_(file), planes_(rows.picture()) {
    info_.err = PrepareJpegErrors(errors_);
    CallJpeg(errors_, [&] { jpeg_create_compress(&info_); });
    info_.dest = destination_.manager();
  }
  ~TrellisEncoder() { jpeg_destroy_compress(&info_); }
  TrellisEncoder(const TrellisEncoder &) = delete;
  TrellisEncoder &operator=(const TrellisEncoder &) = delete;

  void write(const std::vector<JpegMarker> &markers) {
    configure();
    std::array<JpegCodeLengths, 2> lengths = firstLook();
    for (uint32_t mcuRow = 0; mcuRow < planes_.mcuRows(); ++mcuRow)
      quantiseMcuRow(mcuRow, settings_.lambda, &lengths, nullptr);
    CallJpeg(errors_, [&] {
      jpeg_write_coefficients(&info_, arrays_.data());
      WriteJpegMarkers(info_, markers);
      jpeg_finish_compress(&info_);
    });
  }

private:
  void configure() {
    const JpegPicture &picture = rows_.picture();
    CallJpeg(errors_, [&] {
      ConfigureJpeg(info_, picture);
      UseGentleQuantTables(info_, settings_.quality);
      info_.optimize_coding = TRUE;
      jpeg_simple_progression(&info_);
      for (int c = 0; c < info_.num_components; ++c) {
        jpeg_component_info &component = info_.comp_info[c];
        arrays_[size_t(c)] = info_.mem->request_virt_barray(
            reinterpret_cast<j_common_ptr>(&info_), JPOOL_IMAGE, FALSE,
            planes_.mcusPerRow() * JDIMENSION(component.h_samp_factor),
            planes_.mcuRows() * JDIMENSION(component.v_samp_factor), JDIMENSION(component.v_samp_factor));
      }
      info_.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&info_));
    });
  }

  // The code lengths of optimal tables for some MCU rows quantised by rounding: luminance, chroma.
  std::array<JpegCodeLengths, 2> firstLook() {
    std::array<JpegSymbolCounts::Table, 2> counts{};
    for (uint32_t mcuRow = 0; mcuRow < planes_.mcuRows(); mcuRow += kStatisticsEvery)
      quantiseMcuRow(mcuRow, 0, nullptr, &counts);
    std::array<JpegCodeLengths, 2> lengths;
    for (size_t table = 0; table < counts.size(); ++table) {
      if (table >= size_t(planes_.components()))
        break;
      lengths[table] = CodeLengthsOf(MakeOptimalHuffmanTable(counts[table]));
    }
    return lengths;
  }

  // Quantises one MCU row into the coefficient arrays or, when counts is given, only counts its
  // symbols (the arrays are written in order, once).
  void quantiseMcuRow(uint32_t mcuRow, float lambda, const std::array<JpegCodeLengths, 2> *lengths,
                      std::array<JpegSymbolCounts::Table, 2> *counts) {
    planes_.load(rows_, mcuRow);
    JBLOCK scratch;
    for (int c = 0; c < planes_.components(); ++c) {
      jpeg_component_info &component = info_.comp_info[c];
      size_t table = c == 0 ? 0 : 1;
      JpegQuantiser quantiser{info_.quant_tbl_ptrs[component.quant_tbl_no]->quantval,
                              lengths ? &(*lengths)[table] : nullptr, lambda};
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

  JBLOCKROW blockRowOf(int component, JDIMENSION row) {
    JBLOCKARRAY rows = nullptr;
    CallJpeg(errors_, [&] {
      rows = info_.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info_), arrays_[size_t(component)],
                                           row, 1, TRUE);
    });
    return rows[0];
  }

  JpegBitmapRows &rows_;
  const JpegTrellisSettings &settings_;
  JpegErrorManager errors_;
  JpegFileDestination destination_;
  jpeg_compress_struct info_{};
  JpegMcuRowPlanes planes_;
  std::array<jvirt_barray_ptr, MAX_COMPONENTS> arrays_{};
};

} // namespace

void EncodeTrellisJpeg(JpegBitmapRows &rows, const std::vector<JpegMarker> &markers, OutputFile &file,
                       const JpegTrellisSettings &settings) {
  TrellisEncoder(rows, file, settings).write(markers);
}

} // namespace pxcodec
