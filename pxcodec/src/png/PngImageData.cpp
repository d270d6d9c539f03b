#include "PngImageData.h"

#include "PngErrors.h"

#include <isa-l/igzip_lib.h>
#include <spng.h>

namespace pxcodec {
namespace {

constexpr size_t kInputStepBytes = size_t{64} << 10;
constexpr size_t kEndScratchBytes = 4096;
constexpr uint8_t kLastFilterType = 4;
constexpr uint8_t kDeflateMethod = 8;
constexpr unsigned kMaxWindowCode = 7; // a 32 KiB window
constexpr uint8_t kPresetDictionaryFlag = 0x20;

// The zlib header zlib's inflate accepts: deflate, a window of at most 32 KiB, no preset
// dictionary, and the check bits right.
bool IsGoodStreamHeader(const uint8_t (&header)[2]) {
  return (header[0] & 0x0F) == kDeflateMethod && (header[0] >> 4) <= kMaxWindowCode &&
         (header[1] & kPresetDictionaryFlag) == 0 && (header[0] << 8 | header[1]) % 31 == 0;
}

bool IsFault(int result) { return result != ISAL_DECOMP_OK && result != ISAL_END_INPUT && result != ISAL_OUT_OVERFLOW; }

} // namespace

PngImageData::PngImageData(PngChunkReader &chunks) : chunks_(chunks), state_(std::make_unique<inflate_state>()) {
  isal_inflate_init(state_.get());
  state_->crc_flag = ISAL_ZLIB_NO_HDR_VER;
}

PngImageData::~PngImageData() = default;

void PngImageData::inflateScanline(uint8_t *scanline, size_t bytes) {
  inflateExactly(scanline, 1);
  if (scanline[0] > kLastFilterType)
    FailPng(SPNG_EFILTER);
  inflateExactly(scanline + 1, bytes - 1);
}

// igzip may take in all the input it is given before it has handed out all that it holds, so more
// input is read only when a call makes no progress.
void PngImageData::inflateExactly(uint8_t *out, size_t count) {
  inflate_state &state = *state_;
  state.next_out = out;
  state.avail_out = static_cast<uint32_t>(count);
  while (state.avail_out > 0) {
    uint32_t inputBefore = state.avail_in, outputBefore = state.avail_out;
    if (IsFault(isal_inflate(&state)))
      FailPng(SPNG_EIDAT_STREAM);
    if (state.avail_in != inputBefore || state.avail_out != outputBefore)
      continue;
    if (state.block_state == ISAL_BLOCK_FINISH)
      FailPng(SPNG_EIDAT_TOO_SHORT);
    if (state.avail_in > 0)
      FailPng(SPNG_EIDAT_STREAM);
    takeMoreInput();
  }
}

// The next bytes of the IDAT chunks; a chunk of another type before the picture is complete means
// its data is cut short.
void PngImageData::takeMoreInput() {
  for (;;) {
    std::span<const uint8_t> bytes = chunks_.readData(kInputStepBytes);
    if (bytes.empty()) {
      chunks_.finishChecked();
      chunks_.nextChunk();
      if (!chunks_.isType("IDAT"))
        FailPng(SPNG_EIDAT_TOO_SHORT);
      continue;
    }
    bytes = takeStreamHeader(bytes);
    if (!bytes.empty()) {
      // igzip only reads its input, but takes it through a pointer to non-const bytes.
      state_->next_in = const_cast<uint8_t *>(bytes.data());
      state_->avail_in = static_cast<uint32_t>(bytes.size());
      return;
    }
  }
}

// Keeps the first two bytes of the stream for checking; returns the rest.
std::span<const uint8_t> PngImageData::takeStreamHeader(std::span<const uint8_t> bytes) {
  while (streamHeaderBytes_ < sizeof streamHeader_ && !bytes.empty()) {
    streamHeader_[streamHeaderBytes_++] = bytes.front();
    bytes = bytes.subspan(1);
    if (streamHeaderBytes_ == sizeof streamHeader_ && !IsGoodStreamHeader(streamHeader_))
      FailPng(SPNG_EIDAT_STREAM);
  }
  return bytes;
}

void PngImageData::finish() {
  inflate_state &state = *state_;
  if (state.block_state != ISAL_BLOCK_FINISH) {
    // When the stream ends with the picture, its end and checksum must be right; data after the
    // picture is not decoded, so a stream that goes on is not checked further.
    uint8_t scratch[kEndScratchBytes];
    state.next_out = scratch;
    state.avail_out = sizeof scratch;
    if (IsFault(isal_inflate(&state)) && state.avail_out == sizeof scratch)
      FailPng(SPNG_EIDAT_STREAM);
  }
  chunks_.finishChecked();
  for (chunks_.nextChunk(); chunks_.isType("IDAT"); chunks_.nextChunk())
    chunks_.finishChecked();
}

} // namespace pxcodec
