// Quantisation tables for the trellis encoder, and how its quality (libjpeg's 1-100 scale) scales
// them: at each quality, about the SSIM that libjpeg's own tables give at that quality, for fewer
// bytes. Colour photographs (chroma subsampled) get N. Robidoux's table, level over the lowest
// frequencies, where the standard's example tables (Annex K) dip, and far steeper at the highest,
// flattened somewhat, and more so at the top qualities;
// pictures with full chroma (screenshots, palette art) get one step for every frequency, which keeps
// their sharp edges; grey pictures get the standard's luminance table.
#pragma once

#include "JpegSettings.h"

namespace pxcodec {

// base x permille / 1000, rounded as libjpeg rounds its tables (libjpeg's percent x 10: a finer
// scale), within 1-255.
JpegQuantTable ScaleQuantTable(const JpegQuantTable &base, int permille);

// The trellis encoder's steps at quality (1-100; outside, the nearest end) for the picture: grey,
// or colour with its chroma kept at full resolution or subsampled.
JpegQuantSteps TrellisQuantSteps(int quality, const JpegPicture &picture);

// Those steps and the trellis's lambda at that quality: at the top quality 0, which rounds every
// coefficient to its nearest step.
JpegTrellisSettings TrellisSettings(int quality, const JpegPicture &picture);

} // namespace pxcodec
