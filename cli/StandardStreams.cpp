#include "StandardStreams.h"

#include "Interruption.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes all of the bytes, as far as the file takes them.
bool WriteAll(int fd, const char *bytes, size_t count) {
  while (count > 0) {
    ssize_t written = ::write(fd, bytes, count);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// Copies from one descriptor to the other until the end of the input. The error is that of the side
// that failed.
enum class CopyFailure { None, Reading, Writing };
CopyFailure Copy(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return CopyFailure::Reading;
    if (got == 0)
      return CopyFailure::None;
    if (!WriteAll(to, buffer, static_cast<size_t>(got)))
      return CopyFailure::Writing;
  }
}

} // namespace

bool SaveStandardInput(const std::string &file, std::string &whyNot) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    whyNot = "cannot make " + file + ": " + std::strerror(errno);
    return false;
  }
  CopyFailure failure = Copy(STDIN_FILENO, fd);
  int error = errno;
  if (failure == CopyFailure::None && ::close(fd) != 0) {
    failure = CopyFailure::Writing;
    error = errno;
  } else if (failure != CopyFailure::None) {
    ::close(fd);
  }
  if (failure == CopyFailure::Reading)
    whyNot = std::string("cannot read standard input: ") + std::strerror(error);
  else if (failure == CopyFailure::Writing)
    whyNot = "cannot write " + file + ": " + std::strerror(error);
  return failure == CopyFailure::None;
}

std::string ExtensionBySignature(const std::string &file) {
  unsigned char head[8] = {};
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ssize_t got = fd < 0 ? 0 : ::read(fd, head, sizeof head);
  if (fd >= 0)
    ::close(fd);
  auto starts = [&](std::initializer_list<unsigned char> signature) {
    return got >= static_cast<ssize_t>(signature.size()) && std::memcmp(head, signature.begin(), signature.size()) == 0;
  };
  if (starts({'B', 'M'}))
    return ".bmp";
  if (starts({0xFF, 0xD8, 0xFF}))
    return ".jpg";
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
    return ".png";
  // A placeable metafile's key, or a plain metafile's header: in memory or on disk, nine words long.
  if (starts({0xD7, 0xCD, 0xC6, 0x9A}) || starts({0x01, 0x00, 0x09, 0x00}) || starts({0x02, 0x00, 0x09, 0x00}))
    return ".wmf";
  return "";
}

bool SendToStandardOutput(const std::string &file, std::string &whyNot) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    whyNot = "cannot open " + file + ": " + std::strerror(errno);
    return false;
  }
  CopyFailure failure = Copy(fd, STDOUT_FILENO);
  int error = errno;
  ::close(fd);
  if (failure == CopyFailure::Writing && error == EPIPE)
    EndByBrokenPipe();
  if (failure == CopyFailure::Reading)
    whyNot = "cannot read " + file + ": " + std::strerror(error);
  else if (failure == CopyFailure::Writing)
    whyNot = std::string("cannot write standard output: ") + std::strerror(error);
  return failure == CopyFailure::None;
}
