#include "JpegErrors.h"

#include <cctype>
#include <cstring>

#include <jerror.h>

namespace pxcodec {
namespace {

constexpr const char *kTruncated = "truncated JPEG data";

JpegErrorManager &ErrorsOf(j_common_ptr info) { return *reinterpret_cast<JpegErrorManager *>(info->err); }

[[noreturn]] void JumpToGuard(JpegErrorManager &errors) { std::longjmp(errors.jump, 1); }

void Record(JpegErrorManager &errors, PxCodecStatus status, const char *format, const char *detail = "") {
  errors.status = status;
  std::snprintf(errors.message, sizeof errors.message, format, detail);
}

// libjpeg's text for its current message, starting lower-case unless it starts with an abbreviation,
// and without libjpeg's own "Corrupt JPEG data: " in front.
void DescribeLibraryMessage(j_common_ptr info, char (&text)[JMSG_LENGTH_MAX]) {
  (*info->err->format_message)(info, text);
  static constexpr char kCorruptPrefix[] = "Corrupt JPEG data: ";
  if (std::strncmp(text, kCorruptPrefix, sizeof kCorruptPrefix - 1) == 0)
    std::memmove(text, text + sizeof kCorruptPrefix - 1, std::strlen(text) - (sizeof kCorruptPrefix - 2));
  if (std::isupper(static_cast<unsigned char>(text[0])) && std::islower(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
}

bool IsLosslessProcess(int startOfFrameMarker) { return startOfFrameMarker == 0xC3 || startOfFrameMarker == 0xCB; }

void ClassifyDecoderError(JpegErrorManager &errors, const char *text) {
  const jpeg_error_mgr &library = errors.library;
  if (errors.inputEnded) {
    Record(errors, PXCODEC_ERROR_TRUNCATED, kTruncated);
    return;
  }
  switch (library.msg_code) {
  case JERR_NO_SOI:
  case JERR_INPUT_EMPTY:
    Record(errors, PXCODEC_ERROR_FORMAT, "not a JPEG file");
    break;
  case JERR_BAD_PRECISION:
    if (library.msg_parm.i[0] == 12)
      Record(errors, PXCODEC_ERROR_UNSUPPORTED, "12-bit JPEG is not supported");
    else
      Record(errors, PXCODEC_ERROR_MALFORMED, "invalid JPEG file: %s", text);
    break;
  case JERR_SOF_UNSUPPORTED:
    Record(errors, PXCODEC_ERROR_UNSUPPORTED,
           IsLosslessProcess(library.msg_parm.i[0]) ? "lossless JPEG is not supported"
                                                    : "hierarchical JPEG is not supported");
    break;
  case JERR_EMPTY_IMAGE:
    Record(errors, PXCODEC_ERROR_UNSUPPORTED, "JPEG whose height comes after its first scan is not supported");
    break;
  case JERR_NO_BACKING_STORE: // the picture's buffers would pass the memory limit
    Record(errors, PXCODEC_ERROR_LIMIT, "the JPEG picture needs more memory than the limit allows");
    break;
  case JERR_IMAGE_TOO_BIG:
    Record(errors, PXCODEC_ERROR_LIMIT, "the JPEG picture is too large: %s", text);
    break;
  default:
    Record(errors, PXCODEC_ERROR_MALFORMED, "invalid JPEG file: %s", text);
    break;
  }
}

void ExitWithError(j_common_ptr info) {
  JpegErrorManager &errors = ErrorsOf(info);
  char text[JMSG_LENGTH_MAX];
  DescribeLibraryMessage(info, text);
  if (errors.library.msg_code == JERR_OUT_OF_MEMORY)
    Record(errors, PXCODEC_ERROR_MEMORY, "not enough memory for the JPEG picture");
  else if (info->is_decompressor)
    ClassifyDecoderError(errors, text);
  else
    Record(errors, PXCODEC_ERROR_INTERNAL, "JPEG encoder: %s", text);
  JumpToGuard(errors);
}

// libjpeg reports damaged entropy data as warnings and goes on with a grey or smeared picture. These
// end the decoding; the others (stray bytes between markers, an unknown JFIF version or Adobe
// transform, odd scan parameters in a sequential file) leave the picture intact and are ignored, as
// other viewers ignore them.
bool IsDamageWarning(int code) {
  switch (code) {
  case JWRN_HIT_MARKER:
  case JWRN_HUFF_BAD_CODE:
  case JWRN_ARITH_BAD_CODE:
  case JWRN_MUST_RESYNC:
  case JWRN_BOGUS_PROGRESSION:
    return true;
  default:
    return false;
  }
}

void EmitMessage(j_common_ptr info, int level) {
  JpegErrorManager &errors = ErrorsOf(info);
  if (level >= 0 || !info->is_decompressor || !IsDamageWarning(errors.library.msg_code))
    return;
  if (errors.inputEnded) {
    Record(errors, PXCODEC_ERROR_TRUNCATED, kTruncated);
  } else {
    char text[JMSG_LENGTH_MAX];
    DescribeLibraryMessage(info, text);
    Record(errors, PXCODEC_ERROR_MALFORMED, "corrupt JPEG data: %s", text);
  }
  JumpToGuard(errors);
}

} // namespace

jpeg_error_mgr *PrepareJpegErrors(JpegErrorManager &errors) {
  jpeg_std_error(&errors.library);
  errors.library.error_exit = ExitWithError;
  errors.library.emit_message = EmitMessage;
  return &errors.library;
}

void AbortJpeg(j_common_ptr info, PxCodecStatus status, const char *message) {
  JpegErrorManager &errors = ErrorsOf(info);
  Record(errors, status, "%s", message);
  JumpToGuard(errors);
}

} // namespace pxcodec
