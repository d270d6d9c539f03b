// What the caller of a conversion chose for it: read once where the call enters the library and passed
// down to every part that needs it. The threads and the limits change which pictures are accepted and
// how fast; the metadata kept, the JPEG quality and the PNG effort choose what a file written holds.
#pragma once

#include <cstdint>

namespace pxcodec {

// What one conversion may allocate for its pictures unless the caller says otherwise: enough for a
// progressive photo of 150 megapixels or a drawn metafile of the largest size, far below what a
// desktop has, so that a hostile file fails before it makes the machine swap.
inline constexpr uint64_t kDefaultMemoryLimit = uint64_t{1} << 30;

// The metadata a conversion keeps.
enum class KeptMetadata : uint8_t {
  All,    // the colours (profile, PNG colour chunks), EXIF, XMP and PNG text
  Colour, // the colours only
  None,   // nothing: the pixels are converted into sRGB
};
inline constexpr int kDefaultJpegQuality = 90;
inline constexpr unsigned kStrongestPngEffort = 12;

struct CodecSettings {
  unsigned threads = 0;    // the most threads one conversion may use; 0 for the CPUs the process may use
  uint64_t pixelLimit = 0; // a lower limit on pixels in all than the library's own; 0 for none
  uint64_t memoryLimit = 0; // bytes one conversion's large buffers may take; 0 for kDefaultMemoryLimit
  KeptMetadata metadata = KeptMetadata::All;
  int jpegQuality = kDefaultJpegQuality; // libjpeg's scale, 1 to 100
  unsigned pngEffort = 0; // 0: chosen by trying each part of the picture; 1 to 12: that deflate level

  // Threads for a part of a conversion that gains from up to cap of them: the budget (or the
  // CPUs the process may use), at most cap, at least one.
  unsigned threadsFor(unsigned cap) const;
  // The most pixels a picture may have: the library's limit, or the caller's lower one.
  uint64_t pixelsAllowed(uint64_t libraryLimit) const;
  // The bytes one conversion's large buffers may take in all.
  uint64_t memoryAllowed() const { return memoryLimit != 0 ? memoryLimit : kDefaultMemoryLimit; }
};

} // namespace pxcodec
