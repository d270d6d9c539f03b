// Quantisation tables for the trellis encoder, and how its quality (libjpeg's 1-100 scale) scales
// them: at each quality, about the SSIM that libjpeg's own tables give at that quality, for fewer
// bytes. Photographs (chroma subsampled) get N. Robidoux's table, which rises less steeply than the
// standard's example tables (Annex K) at low frequencies and more at the highest; pictures with full
// chroma (screenshots, palette art) get one step for every frequency, which keeps their sharp edges.
#pragma once

#include "JpegSettings.h"

namespace pxcodec {

// base x percent / 100, rounded as libjpeg rounds its tables, within 1-255.
JpegQuantTable ScaleQuantTable(const JpegQuantTable &base, int percent);

// The trellis encoder's steps at quality (1-100; outside, the nearest end) for a picture whose
// chroma is kept at full resolution or subsampled.
JpegQuantSteps TrellisQuantSteps(int quality, bool fullChroma);

} // namespace pxcodec
