#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(std::string &whyNot, const std::string &what, int error) {
  whyNot = error == EEXIST ? what : what + ": " + std::strerror(error);
  return false;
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

bool SyncFile(const std::string &name, std::string &whyNot) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Fail(whyNot, "cannot open " + name, errno);
  bool synced = ::fsync(fd) == 0;
  int error = errno;
  ::close(fd);
  return synced || Fail(whyNot, "cannot save " + name + " to disk", error);
}
