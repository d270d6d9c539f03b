// Quantisation tables for the trellis encoder. The standard's example tables (Annex K) step up
// steeply towards high frequencies; measured by SSIM against file size on photographs, tables that
// rise gently, in a straight line with the sum of the two frequencies, keep fine texture for fewer
// bytes. Scaled with quality as libjpeg scales its own.
#pragma once

#include "JpegSettings.h"

namespace pxcodec {

// base x percent / 100, rounded as libjpeg rounds its tables, within 1-255.
JpegQuantTable ScaleQuantTable(const JpegQuantTable &base, int percent);

// The trellis encoder's steps at quality (1-100).
JpegQuantSteps TrellisQuantSteps(int quality);

} // namespace pxcodec
