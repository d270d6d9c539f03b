// Errors inside the codec library: thrown as CodecError where a fault is found, turned into a status
// code and a thread-local message at the C boundary.
#pragma once

#include "pxcodec.h"

#include <stdexcept>
#include <string>

namespace pxcodec {

class CodecError : public std::runtime_error {
public:
  CodecError(PxCodecStatus status, const std::string &message)
      : std::runtime_error(message), status_(status) {}
  PxCodecStatus status() const { return status_; }

private:
  PxCodecStatus status_;
};

[[noreturn]] inline void Fail(PxCodecStatus status, const std::string &message) {
  throw CodecError(status, message);
}

// Runs one conversion: returns PXCODEC_OK, or the status of the error it raised, and records the
// error's message for PxCodecLastError().
template <typename Work> int RunConversion(Work &&work) noexcept;

void SetLastError(const char *message) noexcept;
int StatusOfCurrentException() noexcept;

template <typename Work> int RunConversion(Work &&work) noexcept {
  try {
    work();
    SetLastError("");
    return PXCODEC_OK;
  } catch (...) {
    return StatusOfCurrentException();
  }
}

} // namespace pxcodec
