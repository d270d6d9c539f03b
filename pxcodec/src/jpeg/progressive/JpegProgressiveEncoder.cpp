#include "JpegProgressiveEncoder.h"

#include "JpegEntropyWriter.h"
#include "JpegFirstLook.h"
#include "JpegOptimalTable.h"
#include "JpegProgressiveMarkers.h"
#include "JpegScanScript.h"
#include "JpegSpillStore.h"
#include "JpegStripQuantiser.h"
#include "OrderedPool.h"

#include <functional>
#include <memory>
#include <optional>

namespace pxcodec {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kFirstRestart = 0xD0; // RST0; the markers count from 0 to 7 and wrap
constexpr uint32_t kRestartMarkers = 8;
constexpr uint64_t kScanHeaderBytes = 20; // a scan's header and restart interval, about

// A strip once quantised: its components' blocks packed, and the symbols of every candidate scan.
struct QuantisedStrip {
  std::array<std::vector<uint8_t>, 3> packed;
  std::unique_ptr<JpegStripTally> tally; // large: kept off the stack
};

// A pool thread's state for the scans: nothing kept between strips.
struct NoState {};

class ProgressiveEncoder {
public:
  ProgressiveEncoder(JpegBitmapRows &rows, const JpegProgressiveSettings &settings)
      : rows_(rows), picture_(rows.picture()), settings_(settings), layout_(picture_, settings.stripPixels),
        store_(settings.workFolder, settings.memoryBudget) {}

  void write(const std::vector<JpegMarker> &markers, OutputFile &file) {
    const JpegQuantSteps &steps = settings_.trellis.steps;
    JpegFirstLook look = LookAtPicture(rows_, layout_, steps, settings_.threads);
    typicalMasking_ = look.typicalMasking;
    for (size_t table = 0; table < costs_->size(); ++table)
      (*costs_)[table] = MakeBitCosts(look.lengths[table], settings_.trellis.lambda);
    quantisers_ = {JpegQuantiser{steps.luminance.data(), &(*costs_)[0]},
                   JpegQuantiser{steps.chroma.data(), &(*costs_)[1]},
                   JpegQuantiser{steps.chroma.data(), &(*costs_)[1]}};
    quantiseStrips();

    std::vector<uint8_t> headers = JpegProgressiveHeaders(picture_, layout_, JpegMarkerBytes(markers), steps);
    file.write(headers.data(), headers.size());
    writeDcScan(file);
    uint64_t bytesPerScan = kScanHeaderBytes + 2 * uint64_t{layout_.strips() - 1};
    for (const JpegAcScan &scan : ChooseAcScans(*tally_, layout_.components(), bytesPerScan))
      writeAcScan(scan, file);
    file.write(kJpegEndOfImage, sizeof kJpegEndOfImage);
  }

private:
  using Coding = std::function<std::vector<uint8_t>(const JpegStripComponents &, uint32_t strip)>;

  std::vector<uint8_t> readStripRows(uint32_t strip) {
    std::vector<uint8_t> bytes(picture_.rowBytes() * layout_.pictureRowsOf(strip));
    for (size_t at = 0; at < bytes.size(); at += picture_.rowBytes())
      rows_.read(bytes.data() + at);
    return bytes;
  }

  void quantiseStrips() {
    rows_.rewind();
    OrderedPool<QuantisedStrip, JpegStripQuantiser> pool(settings_.threads);
    auto take = [&] {
      QuantisedStrip strip = pool.takeOldest();
      tally_->add(*strip.tally);
      for (int c = 0; c < layout_.components(); ++c)
        store_.add(std::move(strip.packed[size_t(c)]));
    };
    for (uint32_t strip = 0; strip < layout_.strips(); ++strip) {
      while (pool.full())
        take();
      pool.queue([this, strip, rows = readStripRows(strip)](JpegStripQuantiser &quantiser) {
        return quantise(quantiser, strip, rows);
      });
    }
    while (!pool.empty())
      take();
  }

  QuantisedStrip quantise(JpegStripQuantiser &quantiser, uint32_t strip, const std::vector<uint8_t> &rows) const {
    JpegStripComponents blocks = quantiser.quantise(picture_, layout_, rows.data(), layout_.pictureRowsOf(strip), quantisers_,
                                                    {typicalMasking_, nullptr});
    QuantisedStrip quantised{{}, std::make_unique<JpegStripTally>()};
    TallyStrip(layout_, strip, blocks, *quantised.tally);
    for (int c = 0; c < layout_.components(); ++c)
      quantised.packed[size_t(c)] = blocks[size_t(c)].pack();
    return quantised;
  }

  void writeDcScan(OutputFile &file) {
    JHUFF_TBL luminance = CostOfTable(tally_->dc.luminance).table;
    std::optional<JHUFF_TBL> chroma;
    if (layout_.components() == 3)
      chroma = CostOfTable(tally_->dc.chroma).table;
    std::vector<uint8_t> header = JpegDcScanHeader(layout_, luminance, chroma ? &*chroma : nullptr);
    file.write(header.data(), header.size());
    JpegHuffmanCodes luminanceCodes = HuffmanCodesOf(luminance);
    JpegHuffmanCodes chromaCodes = chroma ? HuffmanCodesOf(*chroma) : JpegHuffmanCodes{};
    writeScanData(file, -1, [&](const JpegStripComponents &blocks, uint32_t) {
      JpegEntropyWriter writer({&luminanceCodes, &chromaCodes});
      CodeDcScan(layout_, blocks, writer);
      return writer.finish();
    });
  }

  void writeAcScan(const JpegAcScan &scan, OutputFile &file) {
    JpegBand band = kJpegCandidateBands[scan.band];
    JHUFF_TBL table = CostOfTable(tally_->ac[size_t(scan.component)][scan.band]).table;
    std::vector<uint8_t> header = JpegAcScanHeader(layout_, scan.component, band.first, band.last, table);
    file.write(header.data(), header.size());
    JpegHuffmanCodes codes = HuffmanCodesOf(table);
    int c = scan.component;
    writeScanData(file, c, [&](const JpegStripComponents &blocks, uint32_t strip) {
      JpegEntropyWriter writer({&codes, &codes});
      CodeAcScan(blocks[size_t(c)], layout_.scanBlocksAcross(c), layout_.scanBlockRowsOf(c, strip), band, writer);
      return writer.finish();
    });
  }

  size_t blocksOf(uint32_t strip, int component) const {
    return size_t{layout_.blocksAcross(component)} * layout_.sampling(component) * layout_.mcuRowsOf(strip);
  }

  // Codes each strip of a scan on the pool, from its stored blocks (of one component, or all for -1),
  // and writes them in order, a restart marker between two.
  void writeScanData(OutputFile &file, int component, const Coding &code) {
    OrderedPool<std::vector<uint8_t>, NoState> pool(settings_.threads);
    uint32_t written = 0;
    auto take = [&] {
      if (written++ > 0) {
        const uint8_t restart[] = {kMarker, static_cast<uint8_t>(kFirstRestart + (written - 2) % kRestartMarkers)};
        file.write(restart, sizeof restart);
      }
      std::vector<uint8_t> bytes = pool.takeOldest();
      file.write(bytes.data(), bytes.size());
    };
    for (uint32_t strip = 0; strip < layout_.strips(); ++strip) {
      while (pool.full())
        take();
      std::array<std::vector<uint8_t>, 3> packed;
      for (int c = 0; c < layout_.components(); ++c)
        if (component < 0 || c == component)
          packed[size_t(c)] = store_.read(size_t{strip} * size_t(layout_.components()) + size_t(c),
                                          component < 0 ? JpegComponentBlocks::PackedDcBytes(blocksOf(strip, c)) : SIZE_MAX);
      pool.queue([this, &code, component, strip, packed = std::move(packed)](NoState &) {
        JpegStripComponents blocks;
        for (int c = 0; c < layout_.components(); ++c)
          if (!packed[size_t(c)].empty())
            blocks[size_t(c)] = JpegComponentBlocks::Unpack(packed[size_t(c)], layout_.blocksAcross(c), component >= 0);
        return code(blocks, strip);
      });
    }
    while (!pool.empty())
      take();
  }

  JpegBitmapRows &rows_;
  JpegPicture picture_;
  const JpegProgressiveSettings &settings_;
  JpegStripLayout layout_;
  JpegSpillStore store_;
  std::unique_ptr<std::array<JpegBitCosts, 2>> costs_ = std::make_unique<std::array<JpegBitCosts, 2>>();
  JpegComponentQuantisers quantisers_{};
  float typicalMasking_ = 0;
  std::unique_ptr<JpegPictureTally> tally_ = std::make_unique<JpegPictureTally>();
};

} // namespace

void EncodeProgressiveJpeg(JpegBitmapRows &rows, const std::vector<JpegMarker> &markers,
                           const JpegProgressiveSettings &settings, OutputFile &file) {
  ProgressiveEncoder(rows, settings).write(markers, file);
}

} // namespace pxcodec
