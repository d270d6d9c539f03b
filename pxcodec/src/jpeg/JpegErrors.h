// libjpeg's errors turned into the library's: a status and a message kept in the error manager, and a
// guard that runs each libjpeg call so that its errors come back to C++ without unwinding through C.
//
// libjpeg reports a fatal error by calling error_exit, which must not return. Ours jumps back with
// longjmp to the guard's setjmp. Only TryJpeg calls setjmp, and the calls it guards create no object
// with a destructor, so the jump passes nothing but libjpeg's own frames and the call's trivial lambda.
// The C++ side then throws CodecError from CallJpeg, after the guard has returned.
#pragma once

#include "CodecError.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace pxcodec {

inline constexpr size_t kJpegMessageBytes = JMSG_LENGTH_MAX + 64;

struct JpegErrorManager {
  jpeg_error_mgr library; // first, so that libjpeg's pointer to it leads back here
  std::jmp_buf jump;
  PxCodecStatus status = PXCODEC_ERROR_INTERNAL;
  // Set by the source when the file ended and a fake end marker was handed to libjpeg instead: an
  // error or damaged data seen after that means the file was cut short.
  bool inputEnded = false;
  char message[kJpegMessageBytes] = {};
};

// Sets errors up with our handlers and returns what a libjpeg object's err must point at before
// jpeg_create_compress or jpeg_create_decompress.
jpeg_error_mgr *PrepareJpegErrors(JpegErrorManager &errors);

// Records status and message, then leaves the current libjpeg call for its guard. For callbacks
// (source and destination managers) that find a fault of their own.
[[noreturn]] void AbortJpeg(j_common_ptr info, PxCodecStatus status, const char *message);

// Runs work, C++ code that libjpeg calls back (a source or destination manager), and passes an
// exception it throws on as a libjpeg error with the exception's status and message, since an
// exception must not unwind through libjpeg. The jump happens once the handler has finished.
template <typename Work> void RunJpegCallback(j_common_ptr info, const Work &work) {
  PxCodecStatus status = PXCODEC_ERROR_INTERNAL;
  char reason[kJpegMessageBytes] = "";
  try {
    work();
    return;
  } catch (...) {
    status = static_cast<PxCodecStatus>(StatusOfCurrentException());
    std::snprintf(reason, sizeof reason, "%s", PxCodecLastError());
  }
  AbortJpeg(info, status, reason);
}

// Runs call, a lambda around libjpeg calls that creates no object with a destructor. Returns false
// when libjpeg raised an error, whose status and message are then in errors.
template <typename Call> bool TryJpeg(JpegErrorManager &errors, const Call &call) {
  if (setjmp(errors.jump) != 0)
    return false;
  call();
  return true;
}

// Runs call as TryJpeg does and throws its error as a CodecError.
template <typename Call> void CallJpeg(JpegErrorManager &errors, const Call &call) {
  if (!TryJpeg(errors, call))
    Fail(errors.status, errors.message);
}

} // namespace pxcodec
