// Filters and compresses one piece of a PNG's image data.
#pragma once

#include "DeflatePiece.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pxcodec {

// Whole scanlines of a picture, with the scanline above them that the filters refer to.
struct PngPiece {
  std::vector<uint8_t> scanlines;
  std::vector<uint8_t> above; // empty at the top of the picture
  size_t rows = 0;
  size_t rowBytes = 0;
  size_t step = 0;        // bytes per pixel, as filters count them
  bool adaptive = false;  // whether per-row filters may pay off
  bool last = false;
};

// Compresses the rows, filtered when filters may pay off. With effort 0 they are packed as literals
// and runs of repeats, which is several times faster than matching strings and on many photographs
// smaller, and at a fast level. Data that the fast level finds hard to compress (photographs) keeps
// the smaller of the two, since stronger levels cost much time for little there. Data that compresses
// well (screen content, drawings) gets the strongest level, filtered or not, since filters that suit
// photographs often lose on flat areas: a middle level judges which packs smaller, and only that one
// is packed at the strongest level, which costs many times the judging. Any other effort is the
// deflate level of every piece; the strongest packs each piece both filtered and unfiltered at that
// level and keeps the smaller. With screenContent (the picture's first piece compressed well), the
// judging level tells which pieces are screen content, skipping the fast level there.
// The piece's scanlines are released as soon as nothing more is made from them.
DeflatedPiece CompressPngPiece(DeflateCompressors &compressors, PngPiece &&piece, unsigned effort, bool screenContent);

// Whether the piece, unfiltered or filtered as it would be, is data that a quick trial of matched strings
// finds as easy to compress as screen content; a quicker judgement than the fast level's above, to the
// same mark.
bool CompressesWell(DeflateCompressors &compressors, const PngPiece &piece);

} // namespace pxcodec
