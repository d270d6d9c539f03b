// Undoes the filter of one PNG scanline in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxcodec {

// Bytes that must be readable after the end of the row and of the previous row: whole pixels are
// loaded eight bytes at a time.
inline constexpr size_t kUnfilterPaddingBytes = 8;

// row holds bytes filtered bytes (without the filter type byte); previous is the row above it,
// already unfiltered, or zeros for the first row. Fails on a filter type other than 0 to 4.
void UnfilterRow(uint8_t filter, uint8_t *row, const uint8_t *previous, size_t bytes, unsigned bytesPerPixel);

// Unfilters the scanline (its filter type byte, then bytes filtered bytes) and, when it is not
// nullptr and the two can be done together faster, the next one below it; returns how many were
// done, 1 or 2.
unsigned UnfilterScanlines(uint8_t *scanline, uint8_t *next, const uint8_t *previous, size_t bytes,
                           unsigned bytesPerPixel);

} // namespace pxcodec
