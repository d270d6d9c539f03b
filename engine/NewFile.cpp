#include "NewFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The longest name of a folder entry on the usual file systems.
constexpr size_t kMaxNameBytes = 255;

std::string FolderOf(const std::string &path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// ".NAME.xxxxxxxx.part" beside the target, NAME cut short where the whole would be too long a name.
std::string HiddenNameBeside(const std::string &target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr size_t kAddedBytes = sizeof "..xxxxxxxx.part" - 1;
  std::random_device device;
  std::string folder = FolderOf(target);
  std::string name = folder + "." + target.substr(folder.size(), kMaxNameBytes - kAddedBytes) + ".";
  for (int i = 0; i < 8; ++i)
    name += kLetters[device() % (sizeof kLetters - 1)];
  return name + ".part";
}

// Gives a file made without a name (O_TMPFILE) a name: directly where the process may, otherwise
// through its entry in /proc.
bool LinkUnnamed(int fd, const std::string &name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
    return true;
  if (errno != ENOENT)
    return false;
  std::string entry = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Moves a complete file to target unless target exists. Prefers the atomic no-replace rename, then a
// hard link; a file system with neither gets a check followed by a plain rename.
bool MoveWithoutReplacing(const std::string &from, const std::string &target) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  if (::link(from.c_str(), target.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP)
    return false;
  struct stat status {};
  if (::lstat(target.c_str(), &status) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), target.c_str()) == 0;
}

} // namespace

NewFile::NewFile(std::string target) : target_(std::move(target)) {}

NewFile::~NewFile() {
  if (fd_ >= 0)
    ::close(fd_);
  if (!named_.empty())
    ::unlink(named_.c_str());
}

bool NewFile::open(std::string &whyNot) {
  struct stat existing {};
  bool replacing = ::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  std::string folder = FolderOf(target_);
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  for (int attempt = 0; fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) && attempt < 100;
       ++attempt) {
    named_ = HiddenNameBeside(target_);
    fd_ = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST)
      break;
  }
  if (fd_ < 0) {
    named_.clear();
    return fail("cannot write " + target_, errno, whyNot);
  }
  // A replaced file's permissions stay, so that a private picture stays private.
  if (replacing && ::fchmod(fd_, existing.st_mode & 0777) != 0)
    return fail("cannot write " + target_, errno, whyNot);
  return true;
}

bool NewFile::publish(Publishing publishing, std::string &whyNot) {
  // A file without a name takes the target's name at once where there is none yet; when replacing, it
  // takes a hidden name first and is then renamed over the target.
  if (named_.empty()) {
    if (LinkUnnamed(fd_, target_)) {
      if (::close(std::exchange(fd_, -1)) == 0)
        return true;
      int error = errno;
      ::unlink(target_.c_str());
      return fail("cannot write " + target_, error, whyNot);
    }
    if (errno != EEXIST || publishing == WithoutReplacing || !linkUnderHiddenName())
      return fail(errno == EEXIST ? target_ + " already exists" : "cannot write " + target_, errno, whyNot);
  }
  if (::close(std::exchange(fd_, -1)) != 0)
    return fail("cannot write " + target_, errno, whyNot);
  bool moved = publishing == Replacing ? ::rename(named_.c_str(), target_.c_str()) == 0
                                       : MoveWithoutReplacing(named_, target_);
  if (!moved)
    return fail(errno == EEXIST ? target_ + " already exists" : "cannot write " + target_, errno, whyNot);
  named_.clear();
  return true;
}

bool NewFile::linkUnderHiddenName() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hidden = HiddenNameBeside(target_);
    if (LinkUnnamed(fd_, hidden)) {
      named_ = hidden;
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

bool NewFile::fail(const std::string &what, int error, std::string &whyNot) {
  whyNot = error == EEXIST ? what : what + ": " + std::strerror(error);
  return false;
}
