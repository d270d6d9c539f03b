#include "JpegSymbolCounts.h"

#include "CodecError.h"

#include <optional>
#include <vector>

namespace pxcodec {
namespace {

constexpr int kMaxCodeLength = 16;
constexpr int kLookupBits = 10;   // codes this long or shorter are found with one look-up
constexpr int kMaxDcCategory = 11; // differences of 8-bit samples' DC coefficients
constexpr int kZeroRun = 0xF0;     // sixteen zero coefficients

[[noreturn]] void FailToCount() { Fail(PXCODEC_ERROR_INTERNAL, "the JPEG encoder's own data does not decode"); }

// The decoding side of one Huffman table.
class HuffmanDecoder {
public:
  explicit HuffmanDecoder(const JHUFF_TBL &table) {
    maxCode_.fill(-1);
    int code = 0, index = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length, code <<= 1) {
      offset_[length] = index - code;
      for (int count = table.bits[length]; count > 0; --count, ++code, ++index) {
        if (index >= static_cast<int>(values_.size()))
          FailToCount();
        values_[index] = table.huffval[index];
        if (length <= kLookupBits)
          for (int low = 0; low < 1 << (kLookupBits - length); ++low)
            quick_[(code << (kLookupBits - length)) | low] = static_cast<uint16_t>(length << 8 | values_[index]);
      }
      if (code > 1 << length)
        FailToCount();
      if (table.bits[length] != 0)
        maxCode_[length] = code - 1;
    }
  }

  // The symbol whose code starts the 16 bits given, and the code's length.
  int decode(uint32_t bits, int &length) const {
    if (uint16_t entry = quick_[bits >> (kMaxCodeLength - kLookupBits)]; entry != 0) {
      length = entry >> 8;
      return entry & 0xFF;
    }
    for (length = kLookupBits + 1; length <= kMaxCodeLength; ++length) {
      int code = static_cast<int>(bits >> (kMaxCodeLength - length));
      if (code <= maxCode_[length])
        return values_[offset_[length] + code];
    }
    FailToCount();
  }

private:
  std::array<uint16_t, 1 << kLookupBits> quick_{}; // length << 8 | symbol; 0 for longer codes
  std::array<int, kMaxCodeLength + 1> maxCode_{};  // the largest code of each length, -1 if none
  std::array<int, kMaxCodeLength + 1> offset_{};   // from a code to its symbol's index
  std::array<uint8_t, 256> values_{};
};

// The bits of entropy-coded data, most significant first, with the zero byte after each 0xFF taken
// out. Past the end come one bits, as the padding of the last byte does.
class EntropyBits {
public:
  EntropyBits(const uint8_t *data, size_t size) : next_(data), end_(data + size) {}

  // Makes at least 56 bits available.
  void fill() {
    while (held_ <= 56) {
      uint64_t byte = 0xFF;
      if (next_ < end_) {
        byte = *next_++;
        if (byte == 0xFF && (next_ == end_ || *next_++ != 0))
          FailToCount();
      } else {
        ++paddingBytes_;
      }
      window_ |= byte << (56 - held_);
      held_ += 8;
    }
  }

  uint32_t peek16() const { return static_cast<uint32_t>(window_ >> 48); }
  void skip(int bits) {
    window_ <<= bits;
    held_ -= bits;
  }
  // True when all the data has been read but for the padding of its last byte.
  bool atEnd() const {
    int64_t unread = static_cast<int64_t>(end_ - next_) * 8 + held_ - int64_t{paddingBytes_} * 8;
    return unread >= 0 && unread < 8;
  }

private:
  const uint8_t *next_;
  const uint8_t *end_;
  uint64_t window_ = 0;
  int held_ = 0;
  uint32_t paddingBytes_ = 0;
};

class SymbolCounter {
public:
  explicit SymbolCounter(const jpeg_compress_struct &info) {
    mcus_ = uint64_t{info.MCUs_per_row} * info.MCU_rows_in_scan;
    bool restarts = info.restart_interval != 0 && mcus_ > info.restart_interval;
    if (info.progressive_mode || info.arith_code || restarts || info.blocks_in_MCU <= 0)
      FailToCount();
    for (int table = 0; table < NUM_HUFF_TBLS; ++table) {
      if (info.dc_huff_tbl_ptrs[table])
        dc_[table].emplace(*info.dc_huff_tbl_ptrs[table]);
      if (info.ac_huff_tbl_ptrs[table])
        ac_[table].emplace(*info.ac_huff_tbl_ptrs[table]);
    }
    for (int block = 0; block < info.blocks_in_MCU; ++block) {
      const jpeg_component_info &component = *info.cur_comp_info[info.MCU_membership[block]];
      if (!HasTable(dc_, component.dc_tbl_no) || !HasTable(ac_, component.ac_tbl_no))
        FailToCount();
      blockTables_.push_back({component.dc_tbl_no, component.ac_tbl_no});
    }
  }

  JpegSymbolCounts count(EntropyBits &bits) {
    for (uint64_t mcu = 0; mcu < mcus_; ++mcu)
      for (const BlockTables &tables : blockTables_) {
        countDc(bits, *dc_[tables.dc], counts_.dc[tables.dc]);
        countAc(bits, *ac_[tables.ac], counts_.ac[tables.ac]);
      }
    if (!bits.atEnd())
      FailToCount();
    return counts_;
  }

private:
  struct BlockTables {
    int dc;
    int ac;
  };

  using Decoders = std::array<std::optional<HuffmanDecoder>, NUM_HUFF_TBLS>;

  static bool HasTable(const Decoders &decoders, int table) {
    return table >= 0 && table < NUM_HUFF_TBLS && decoders[table].has_value();
  }

  static int Take(EntropyBits &bits, const HuffmanDecoder &decoder) {
    bits.fill();
    int length = 0;
    int symbol = decoder.decode(bits.peek16(), length);
    bits.skip(length);
    return symbol;
  }

  static void countDc(EntropyBits &bits, const HuffmanDecoder &decoder, JpegSymbolCounts::Table &counts) {
    int category = Take(bits, decoder);
    if (category > kMaxDcCategory)
      FailToCount();
    ++counts[category];
    bits.skip(category);
  }

  static void countAc(EntropyBits &bits, const HuffmanDecoder &decoder, JpegSymbolCounts::Table &counts) {
    for (int k = 1; k < DCTSIZE2;) {
      int symbol = Take(bits, decoder);
      ++counts[symbol];
      int run = symbol >> 4, size = symbol & 0xF;
      if (size == 0 && symbol != kZeroRun)
        return; // end of block
      k += run + 1;
      if (k > DCTSIZE2)
        FailToCount();
      bits.skip(size);
    }
  }

  uint64_t mcus_ = 0;
  Decoders dc_;
  Decoders ac_;
  std::vector<BlockTables> blockTables_;
  JpegSymbolCounts counts_;
};

} // namespace

void JpegSymbolCounts::add(const JpegSymbolCounts &other) {
  for (int table = 0; table < NUM_HUFF_TBLS; ++table)
    for (size_t symbol = 0; symbol < dc[table].size(); ++symbol) {
      dc[table][symbol] += other.dc[table][symbol];
      ac[table][symbol] += other.ac[table][symbol];
    }
}

JpegSymbolCounts CountJpegSymbols(const jpeg_compress_struct &info, const uint8_t *data, size_t size) {
  EntropyBits bits(data, size);
  return SymbolCounter(info).count(bits);
}

} // namespace pxcodec
