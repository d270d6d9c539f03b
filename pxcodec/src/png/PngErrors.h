// The PNG decoder's faults are libspng's error codes, also where our own code finds them, so that a
// fault gives the same status and message whichever part of the decoder meets it.
#pragma once

namespace pxcodec {

// Raises the CodecError for a libspng error code.
[[noreturn]] void FailPng(int spngCode);

} // namespace pxcodec
