// The size check every picture the metafile code allocates for passes first.
#pragma once

#include "CodecSettings.h"

#include <cstdint>

namespace pxcodec {

// Fails as malformed for an empty picture and as over the limit for one wider or taller than
// maxSide or of more pixels than the player and the caller allow; what names the picture in the message.
void CheckPlayablePicture(int64_t width, int64_t height, uint32_t maxSide, const CodecSettings &settings,
                          const char *what);

} // namespace pxcodec
