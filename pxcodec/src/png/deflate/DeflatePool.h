// The pool that prepares and compresses the pieces of one deflate stream on several threads and hands
// them back in the order they were queued. Each thread keeps its own compressors; a piece's bytes
// depend only on its data, so the stream is the same whatever the number of threads.
#pragma once

#include "CodecSettings.h"
#include "DeflatePiece.h"
#include "OrderedPool.h"

namespace pxcodec {

using DeflatePool = OrderedPool<DeflatedPiece, DeflateCompressors>;

// Threads for one encoding of dataBytes: those the settings allow, capped so that memory stays small.
// Data packed at the strongest levels, which are slow, gets more of them.
unsigned DeflateThreads(const CodecSettings &settings, bool strongLevels, uint64_t dataBytes);

} // namespace pxcodec
