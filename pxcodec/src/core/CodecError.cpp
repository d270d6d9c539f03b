#include "CodecError.h"

#include <new>
#include <string>
#include <system_error>

namespace pxcodec {
namespace {

thread_local std::string lastError;

} // namespace

void SetLastError(const char *message) noexcept {
  try {
    lastError = message;
  } catch (...) {
    lastError.clear();
  }
}

int StatusOfCurrentException() noexcept {
  try {
    throw;
  } catch (const CodecError &error) {
    SetLastError(error.what());
    return error.status();
  } catch (const std::bad_alloc &) {
    SetLastError(PxCodecStatusText(PXCODEC_ERROR_MEMORY));
    return PXCODEC_ERROR_MEMORY;
  } catch (const std::exception &error) {
    SetLastError(error.what());
    return PXCODEC_ERROR_INTERNAL;
  } catch (...) {
    SetLastError(PxCodecStatusText(PXCODEC_ERROR_INTERNAL));
    return PXCODEC_ERROR_INTERNAL;
  }
}

} // namespace pxcodec

extern "C" const char *PxCodecLastError(void) { return pxcodec::lastError.c_str(); }

extern "C" const char *PxCodecStatusText(int status) {
  switch (status) {
  case PXCODEC_OK: return "success";
  case PXCODEC_ERROR_INPUT: return "the input file cannot be read";
  case PXCODEC_ERROR_FORMAT: return "the input file is not of the expected kind";
  case PXCODEC_ERROR_MALFORMED: return "the input file is damaged";
  case PXCODEC_ERROR_TRUNCATED: return "the input file is truncated";
  case PXCODEC_ERROR_UNSUPPORTED: return "the input file uses a feature that is not supported";
  case PXCODEC_ERROR_LIMIT: return "the picture is too large";
  case PXCODEC_ERROR_OUTPUT: return "the output file cannot be written";
  case PXCODEC_ERROR_MEMORY: return "not enough memory";
  case PXCODEC_ERROR_INTERNAL: return "internal error in the codec library";
  }
  return "unknown error";
}
