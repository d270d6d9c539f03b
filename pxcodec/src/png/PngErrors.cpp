#include "PngErrors.h"

#include "CodecError.h"

#include <spng.h>

#include <string>

namespace pxcodec {

void FailPng(int spngCode) {
  std::string reason = spng_strerror(spngCode);
  switch (spngCode) {
  case SPNG_ESIGNATURE: Fail(PXCODEC_ERROR_FORMAT, "not a PNG file");
  case SPNG_IO_EOF:
  case SPNG_EOF: Fail(PXCODEC_ERROR_TRUNCATED, "truncated PNG file");
  case SPNG_EIDAT_TOO_SHORT: Fail(PXCODEC_ERROR_TRUNCATED, "truncated PNG image data");
  case SPNG_EUSER_WIDTH:
  case SPNG_EUSER_HEIGHT:
  case SPNG_ECHUNK_LIMITS: Fail(PXCODEC_ERROR_LIMIT, "PNG file larger than the limits: " + reason);
  case SPNG_EMEM: Fail(PXCODEC_ERROR_MEMORY, "not enough memory to decode the PNG file");
  case SPNG_ECHUNK_UNKNOWN_CRITICAL: Fail(PXCODEC_ERROR_UNSUPPORTED, "PNG file with an unknown critical chunk");
  case SPNG_IO_ERROR: Fail(PXCODEC_ERROR_INPUT, "cannot read the PNG file");
  case SPNG_EINTERNAL: Fail(PXCODEC_ERROR_INTERNAL, "PNG decoder fault: " + reason);
  default: Fail(PXCODEC_ERROR_MALFORMED, "damaged PNG file: " + reason);
  }
}

} // namespace pxcodec
