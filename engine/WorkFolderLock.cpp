#include "WorkFolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

WorkFolderLock::WorkFolderLock(const std::string &WorkFolder, Wait wait) {
  std::string name = WorkFolder + kWorkFolderLockFile;
  // Never through a link another program left in its place.
  fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0 && errno == EACCES) // another user's lock file: locking needs no write access
    fd_ = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) {
    held_ = true;
    return;
  }
  int operation = wait == UntilFree ? LOCK_EX : LOCK_EX | LOCK_NB;
  int result;
  do
    result = ::flock(fd_, operation);
  while (result != 0 && errno == EINTR);
  held_ = result == 0;
}

WorkFolderLock::~WorkFolderLock() {
  if (fd_ >= 0)
    ::close(fd_);
}
