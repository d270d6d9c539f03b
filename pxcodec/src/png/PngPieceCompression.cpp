#include "PngPieceCompression.h"

#include "PngFilter.h"

namespace pxcodec {
namespace {

constexpr int kProbeLevel = 1;
constexpr int kFastLevel = 7;
constexpr int kStrongLevel = 12;
// Data that a quick compression shrinks to less than a sixteenth, as screen content does, gets the
// strongest level; smooth photographs shrink to a fifth or so, and there that level is slow.
constexpr size_t kCompressibleRatio = 16;

std::vector<uint8_t> Filtered(const PngPiece &piece, bool adaptive) {
  std::vector<uint8_t> filtered(piece.rows * (1 + piece.rowBytes));
  FilterScanlines(piece.above.empty() ? nullptr : piece.above.data(), piece.scanlines.data(), piece.rows,
                  piece.rowBytes, piece.step, adaptive, filtered.data());
  return filtered;
}

} // namespace

DeflatedPiece CompressPngPiece(DeflateCompressors &compressors, PngPiece &&piece) {
  std::vector<uint8_t> data = Filtered(piece, piece.adaptive);
  bool compressible = DeflatedSize(compressors.at(kProbeLevel), data) * kCompressibleRatio < data.size();
  // Quicker levels misjudge which of the two the strongest level packs smaller, so both are packed.
  std::vector<uint8_t> unfiltered = compressible && piece.adaptive ? Filtered(piece, false) : std::vector<uint8_t>();
  piece.scanlines = std::vector<uint8_t>();
  if (!compressible)
    return DeflatePiece(compressors.at(kFastLevel), data, piece.last);
  DeflatedPiece best = DeflatePiece(compressors.at(kStrongLevel), data, piece.last);
  if (!unfiltered.empty()) {
    DeflatedPiece other = DeflatePiece(compressors.at(kStrongLevel), unfiltered, piece.last);
    if (other.bytes.size() < best.bytes.size())
      best = std::move(other);
  }
  return best;
}

} // namespace pxcodec
