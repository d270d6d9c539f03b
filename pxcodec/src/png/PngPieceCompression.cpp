#include "PngPieceCompression.h"

#include "CodecSettings.h"
#include "PngFilter.h"

#include <cstring>

namespace pxcodec {
namespace {

constexpr int kProbeLevel = 1;
constexpr int kFastLevel = 7;
constexpr int kStrongLevel = static_cast<int>(kStrongestPngEffort);
// Filtered or not: the level that judges which the strongest level packs smaller, and packs it once.
constexpr int kJudgeLevel = 6;
// Data that a quick compression shrinks to less than a sixteenth, as screen content does, gets the
// strongest level; smooth photographs shrink to a fifth or so, and there that level is slow.
constexpr size_t kCompressibleRatio = 16;

std::vector<uint8_t> Filtered(const PngPiece &piece, bool adaptive) {
  std::vector<uint8_t> filtered(piece.rows * (1 + piece.rowBytes));
  FilterScanlines(piece.above.empty() ? nullptr : piece.above.data(), piece.scanlines.data(), piece.rows,
                  piece.rowBytes, piece.step, adaptive, filtered.data());
  return filtered;
}

// The rows unfiltered, made in the place of the piece's scanlines, which are gone after.
std::vector<uint8_t> Unfiltered(PngPiece &piece) {
  std::vector<uint8_t> rows = std::move(piece.scanlines);
  rows.resize(piece.rows * (1 + piece.rowBytes));
  for (size_t r = piece.rows; r-- > 0;) {
    uint8_t *row = rows.data() + r * (1 + piece.rowBytes);
    std::memmove(row + 1, rows.data() + r * piece.rowBytes, piece.rowBytes);
    row[0] = 0;
  }
  return rows;
}

bool Compressible(size_t quickBytes, size_t bytes) { return quickBytes * kCompressibleRatio < bytes; }

// Packs the piece's filtered data at the strongest level, or its unfiltered rows where the judging level
// packs those smaller. What the judge makes of the filtered data may be known already (0 if not).
DeflatedPiece Strongest(DeflateCompressors &compressors, PngPiece &piece, std::vector<uint8_t> data,
                        size_t judgedBytes) {
  if (piece.adaptive) {
    if (judgedBytes == 0)
      judgedBytes = DeflatedSize(compressors.at(kJudgeLevel), data);
    std::vector<uint8_t> unfiltered = Unfiltered(piece);
    if (DeflatedSize(compressors.at(kJudgeLevel), unfiltered) < judgedBytes)
      data = std::move(unfiltered);
  }
  piece.scanlines = std::vector<uint8_t>();
  return DeflatePiece(compressors.at(kStrongLevel), data, piece.last);
}

} // namespace

DeflatedPiece CompressPngPiece(DeflateCompressors &compressors, PngPiece &&piece, unsigned effort,
                               bool screenContent) {
  std::vector<uint8_t> data = Filtered(piece, piece.adaptive);
  if (effort == kStrongestPngEffort) {
    // The most effort packs both at the strongest level, rather than trusting a judge.
    std::vector<uint8_t> unfiltered = piece.adaptive ? Unfiltered(piece) : std::vector<uint8_t>();
    piece.scanlines = std::vector<uint8_t>();
    DeflatedPiece best = DeflatePiece(compressors.at(kStrongLevel), data, piece.last);
    if (!unfiltered.empty()) {
      DeflatedPiece other = DeflatePiece(compressors.at(kStrongLevel), unfiltered, piece.last);
      if (other.bytes.size() < best.bytes.size())
        best = std::move(other);
    }
    return best;
  }
  if (effort != 0) {
    piece.scanlines = std::vector<uint8_t>();
    return DeflatePiece(compressors.at(static_cast<int>(effort)), data, piece.last);
  }
  if (screenContent) {
    // The first piece was screen content, and most of the others will be: on such data the judging
    // level is as quick as any, and what it makes tells as well.
    size_t judgedBytes = DeflatedSize(compressors.at(kJudgeLevel), data);
    if (Compressible(judgedBytes, data.size()))
      return Strongest(compressors, piece, std::move(data), judgedBytes);
  }
  // What the fast level makes also tells whether the data is photographic.
  DeflatedPiece runs = DeflateRuns(data, piece.last);
  DeflatedPiece strings = DeflatePiece(compressors.at(kFastLevel), data, piece.last);
  if (!Compressible(strings.bytes.size(), data.size()))
    return strings.bytes.size() < runs.bytes.size() ? std::move(strings) : std::move(runs);
  return Strongest(compressors, piece, std::move(data), 0);
}

bool CompressesWell(DeflateCompressors &compressors, const PngPiece &piece) {
  auto compressesWell = [&](bool adaptive) {
    std::vector<uint8_t> data = Filtered(piece, adaptive);
    return Compressible(DeflatedSize(compressors.at(kProbeLevel), data), data.size());
  };
  // Screen content mostly compresses well unfiltered, which is quicker to tell than filtering it.
  return compressesWell(false) || (piece.adaptive && compressesWell(true));
}

} // namespace pxcodec
