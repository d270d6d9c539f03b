#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(std::string &whyNot, const std::string &what, int error) {
  whyNot = error == EEXIST ? what : what + ": " + std::strerror(error);
  return false;
}

std::string TemporaryNameBeside(const std::string &target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string::size_type slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = folder;
  name.append(".").append(target, folder.size()).append(".");
  for (int i = 0; i < 8; ++i)
    name += kLetters[device() % (sizeof kLetters - 1)];
  return name.append(".part");
}

bool CopyContents(int from, int to) {
  struct stat status {};
  if (::fstat(from, &status) != 0)
    return false;
  // copy_file_range lets the kernel share or copy the blocks; plain reads and writes are the fallback.
  off_t left = status.st_size;
  while (left > 0) {
    ssize_t done = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0)
      break;
    left -= done;
  }
  if (left == 0)
    return true;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0)
      return true;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    for (ssize_t put = 0; put < got;) {
      ssize_t done = ::write(to, buffer + put, static_cast<size_t>(got - put));
      if (done < 0 && errno != EINTR)
        return false;
      put += done > 0 ? done : 0;
    }
  }
}

// Moves a complete temporary file to target unless target exists. Prefers the atomic no-replace
// rename, then a hard link; a file system with neither gets a check followed by a plain rename.
bool PublishWithoutReplacing(const std::string &temporary, const std::string &target) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  if (::link(temporary.c_str(), target.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP)
    return false;
  struct stat status {};
  if (::lstat(target.c_str(), &status) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(temporary.c_str(), target.c_str()) == 0;
}

} // namespace

bool IsRegularFile(const std::string &name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool Exists(const std::string &name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}

bool IsSameFile(const std::string &first, const std::string &second) {
  struct stat a {}, b {};
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

bool RemoveRegularFile(const std::string &name, std::string &whyNot) {
  if (!IsRegularFile(name) || ::unlink(name.c_str()) == 0 || errno == ENOENT)
    return true;
  return Fail(whyNot, "cannot remove " + name, errno);
}

bool CopyFile(const std::string &source, const std::string &target, CopyMode mode, std::string &whyNot) {
  struct stat status {};
  if (mode == CopyMode::WithoutReplacing && Exists(target))
    return Fail(whyNot, target + " already exists", EEXIST);
  // Without blocking, so that a named pipe or a device is refused instead of waiting for a writer.
  int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (from < 0)
    return Fail(whyNot, "cannot open " + source, errno);
  if (::fstat(from, &status) != 0) {
    int error = errno;
    ::close(from);
    return Fail(whyNot, "cannot read " + source, error);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(from);
    whyNot = source + " is not a regular file";
    return false;
  }
  std::string temporary = TemporaryNameBeside(target);
  int to = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (to < 0) {
    int error = errno;
    ::close(from);
    return Fail(whyNot, "cannot write " + target, error);
  }
  bool copied = CopyContents(from, to);
  int error = errno;
  ::close(from);
  if (::close(to) != 0 && copied) {
    copied = false;
    error = errno;
  }
  if (!copied) {
    ::unlink(temporary.c_str());
    return Fail(whyNot, "cannot copy " + source + " to " + target, error);
  }
  bool published = mode == CopyMode::Replacing ? ::rename(temporary.c_str(), target.c_str()) == 0
                                                : PublishWithoutReplacing(temporary, target);
  if (!published) {
    error = errno;
    ::unlink(temporary.c_str());
    return Fail(whyNot, error == EEXIST ? target + " already exists" : "cannot write " + target, error);
  }
  return true;
}

bool SyncFile(const std::string &name, std::string &whyNot) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Fail(whyNot, "cannot open " + name, errno);
  bool synced = ::fsync(fd) == 0;
  int error = errno;
  ::close(fd);
  return synced || Fail(whyNot, "cannot save " + name + " to disk", error);
}
