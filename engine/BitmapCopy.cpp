#include "BitmapCopy.h"

#include "BitmapFileCheck.h"
#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ReadOnlyFile {
public:
  // Without blocking, so that a named pipe or a device is refused instead of waiting for a writer.
  explicit ReadOnlyFile(const std::string &name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile &) = delete;
  ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

bool Fail(std::string &whyNot, const std::string &what, int error) {
  whyNot = what + ": " + std::strerror(error);
  return false;
}

// Copies from the start of one file to the end of the other; the bytes copied, or -1 on failure.
// copy_file_range lets the kernel share or copy the blocks; plain reads and writes are the fallback.
off_t CopyContents(int from, int to) {
  off_t copied = 0;
  for (;;) {
    ssize_t done = ::copy_file_range(from, nullptr, to, nullptr, size_t{1} << 30, 0);
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0) {
      if (done == 0)
        return copied;
      break;
    }
    copied += done;
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0)
      return copied;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return -1;
    }
    for (ssize_t put = 0; put < got;) {
      ssize_t done = ::write(to, buffer + put, static_cast<size_t>(got - put));
      if (done < 0 && errno != EINTR)
        return -1;
      put += done > 0 ? done : 0;
    }
    copied += got;
  }
}

bool SameState(const struct stat &before, const struct stat &after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

} // namespace

bool CopyBitmapFile(const std::string &source, const std::string &target, NewFile::Publishing publishing,
                    std::string &whyNot) {
  if (publishing == NewFile::WithoutReplacing && Exists(target)) {
    whyNot = target + " already exists";
    return false;
  }
  ReadOnlyFile from(source);
  struct stat before {}, after {};
  if (from.fd() < 0)
    return Fail(whyNot, "cannot open " + source, errno);
  if (::fstat(from.fd(), &before) != 0)
    return Fail(whyNot, "cannot read " + source, errno);
  if (!S_ISREG(before.st_mode)) {
    whyNot = source + " is not a regular file";
    return false;
  }
  if (!CheckBitmapFile(from.fd(), static_cast<uint64_t>(before.st_size), source, whyNot))
    return false;
  NewFile copy(target);
  if (!copy.open(whyNot))
    return false;
  off_t copied = CopyContents(from.fd(), copy.fd());
  if (copied < 0)
    return Fail(whyNot, "cannot copy " + source + " to " + target, errno);
  if (::fstat(from.fd(), &after) != 0)
    return Fail(whyNot, "cannot read " + source, errno);
  if (copied != before.st_size || !SameState(before, after)) {
    whyNot = source + " changed while it was copied";
    return false;
  }
  return copy.publish(publishing, whyNot);
}
