#include "JpegStripEncoder.h"

#include "CodecError.h"
#include "Crc32.h"
#include "JpegOptimalTable.h"
#include "JpegStripCompressor.h"
#include "JpegStripFile.h"
#include "JpegSymbolCounts.h"
#include "OrderedPool.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace pxcodec {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kFirstRestart = 0xD0; // RST0; the markers count from 0 to 7 and wrap
constexpr int kRestartMarkers = 8;
constexpr uint8_t kEndOfImage[] = {kMarker, 0xD9};

// A strip's rows, one after another.
using StripRows = std::vector<uint8_t>;

struct CountedStrip {
  JpegSymbolCounts counts;
  uint32_t checksum = 0; // of the rows, to find a bitmap that changes between the passes
};

struct CompressedStrip {
  std::vector<uint8_t> jpeg;
  JpegStripFile parts;
};

uint32_t Checksum(const StripRows &rows) { return Crc32(0, rows.data(), rows.size()); }

class StripEncoder {
public:
  StripEncoder(JpegBitmapRows &rows, const JpegStripPlan &plan, unsigned threads, int quality,
               const std::vector<JpegMarker> &markers)
      : rows_(rows), plan_(plan), threads_(threads), quality_(quality), markers_(markers) {}

  void write(OutputFile &file) {
    JpegHuffmanTables tables = MakeTables(countSymbols());
    rows_.rewind();
    compressStrips<CompressedStrip>(
        [&](uint32_t strip, StripRows &&rows) { return compression(strip, std::move(rows), tables); },
        [&](uint32_t strip, CompressedStrip &&compressed) { writeStrip(file, strip, compressed); });
    file.write(kEndOfImage, sizeof kEndOfImage);
  }

private:
  template <typename Result> using Work = typename OrderedPool<Result, JpegStripCompressor>::Work;

  // Reads the strips in turn and hands each to a pool thread, with at most a few strips at a time in
  // memory; take gets the results in strip order.
  template <typename Result>
  void compressStrips(const std::function<Work<Result>(uint32_t, StripRows &&)> &make,
                      const std::function<void(uint32_t, Result &&)> &take) {
    OrderedPool<Result, JpegStripCompressor> pool(threads_);
    uint32_t taken = 0;
    for (uint32_t strip = 0; strip < plan_.strips; ++strip) {
      while (pool.full())
        take(taken++, pool.takeOldest());
      pool.queue(make(strip, readStrip(strip)));
    }
    while (!pool.empty())
      take(taken++, pool.takeOldest());
  }

  StripRows readStrip(uint32_t strip) {
    size_t rowBytes = rows_.picture().rowBytes();
    StripRows rows(rowBytes * plan_.rowsOf(strip));
    for (size_t at = 0; at < rows.size(); at += rowBytes)
      rows_.read(rows.data() + at);
    return rows;
  }

  JpegPicture stripPicture(uint32_t strip) const {
    JpegPicture picture = rows_.picture();
    picture.height = plan_.rowsOf(strip);
    return picture;
  }

  JpegSymbolCounts countSymbols() {
    JpegSymbolCounts total;
    checksums_.resize(plan_.strips);
    compressStrips<CountedStrip>([&](uint32_t strip, StripRows &&rows) { return counting(strip, std::move(rows)); },
                                 [&](uint32_t strip, CountedStrip &&counted) {
                                   total.add(counted.counts);
                                   checksums_[strip] = counted.checksum;
                                 });
    return total;
  }

  Work<CountedStrip> counting(uint32_t strip, StripRows &&rows) const {
    return [picture = stripPicture(strip), interval = plan_.restartInterval(), quality = quality_,
            rows = std::move(rows)](JpegStripCompressor &compressor) {
      std::vector<uint8_t> jpeg = compressor.compress(picture, rows.data(), interval, quality, nullptr);
      JpegStripFile parts = FindStripParts(jpeg);
      return CountedStrip{
          CountJpegSymbols(compressor.info(), jpeg.data() + parts.dataBegin, parts.dataEnd - parts.dataBegin),
          Checksum(rows)};
    };
  }

  Work<CompressedStrip> compression(uint32_t strip, StripRows &&rows, const JpegHuffmanTables &tables) const {
    return [picture = stripPicture(strip), interval = plan_.restartInterval(), checksum = checksums_[strip],
            quality = quality_, rows = std::move(rows), &tables](JpegStripCompressor &compressor) {
      if (Checksum(rows) != checksum)
        Fail(PXCODEC_ERROR_INPUT, "the bitmap changed while it was being read");
      CompressedStrip compressed;
      compressed.jpeg = compressor.compress(picture, rows.data(), interval, quality, &tables);
      compressed.parts = FindStripParts(compressed.jpeg);
      return compressed;
    };
  }

  static JpegHuffmanTables MakeTables(const JpegSymbolCounts &counts) {
    JpegHuffmanTables tables;
    for (int number = 0; number < NUM_HUFF_TBLS; ++number) {
      if (Occurs(counts.dc[number]))
        tables.dc[number] = MakeOptimalHuffmanTable(counts.dc[number]);
      if (Occurs(counts.ac[number]))
        tables.ac[number] = MakeOptimalHuffmanTable(counts.ac[number]);
    }
    return tables;
  }

  static bool Occurs(const JpegSymbolCounts::Table &counts) {
    return std::any_of(counts.begin(), counts.end(), [](uint64_t count) { return count != 0; });
  }

  // The first strip brings the headers, with the whole picture's height; the others follow a restart
  // marker.
  void writeStrip(OutputFile &file, uint32_t strip, CompressedStrip &compressed) const {
    const JpegStripFile &parts = compressed.parts;
    if (strip == 0) {
      compressed.jpeg[parts.heightAt] = static_cast<uint8_t>(plan_.pictureRows >> 8);
      compressed.jpeg[parts.heightAt + 1] = static_cast<uint8_t>(plan_.pictureRows & 0xFF);
      size_t place = JpegMetadataPlace(compressed.jpeg);
      file.write(compressed.jpeg.data(), place);
      std::vector<uint8_t> markers = JpegMarkerBytes(markers_);
      file.write(markers.data(), markers.size());
      file.write(compressed.jpeg.data() + place, parts.dataBegin - place);
    } else {
      const uint8_t restart[] = {kMarker, static_cast<uint8_t>(kFirstRestart + (strip - 1) % kRestartMarkers)};
      file.write(restart, sizeof restart);
    }
    file.write(compressed.jpeg.data() + parts.dataBegin, parts.dataEnd - parts.dataBegin);
  }

  JpegBitmapRows &rows_;
  const JpegStripPlan &plan_;
  unsigned threads_;
  int quality_;
  const std::vector<JpegMarker> &markers_;
  std::vector<uint32_t> checksums_;
};

} // namespace

void EncodeJpegInStrips(JpegBitmapRows &rows, const JpegStripPlan &plan, unsigned threads, int quality,
                        const std::vector<JpegMarker> &markers, OutputFile &file) {
  StripEncoder(rows, plan, threads, quality, markers).write(file);
}

} // namespace pxcodec
