#include "InputFile.h"

#include "CodecError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pxcodec {

InputFile::InputFile(const char *path) : path_(path) {
  // Without blocking, so that a named pipe or a device is refused instead of waiting for a writer.
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0)
    Fail(PXCODEC_ERROR_INPUT, "cannot open " + path_ + ": " + std::strerror(errno));
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    int error = errno;
    ::close(fd_);
    Fail(PXCODEC_ERROR_INPUT, "cannot read " + path_ + ": " + std::strerror(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd_);
    Fail(PXCODEC_ERROR_INPUT, path_ + " is not a regular file");
  }
  size_ = static_cast<uint64_t>(status.st_size);
}

InputFile::~InputFile() { ::close(fd_); }

size_t InputFile::readSome(uint64_t offset, void *buffer, size_t count) {
  auto *bytes = static_cast<unsigned char *>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got == 0)
      break;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      Fail(PXCODEC_ERROR_INPUT, "cannot read " + path_ + ": " + std::strerror(errno));
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

} // namespace pxcodec
