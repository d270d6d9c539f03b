#include "PrivateWorkFolder.h"

#include "WorkFiles.h"
#include "WorkFolderLock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kPrefix = "pixadoro-";
constexpr const char *kPattern = "pixadoro-XXXXXX";
// Between mkdtemp and taking its lock a run's folder is briefly unlocked; no folder this young is swept.
constexpr time_t kYoungSeconds = 10;

std::string MakeWithMkdtemp(std::string pattern) { return ::mkdtemp(pattern.data()) != nullptr ? pattern : ""; }

std::string FolderFromEnvironment(const char *variable, const std::string &otherwise) {
  const char *value = std::getenv(variable);
  return value != nullptr && value[0] == '/' ? value : otherwise;
}

bool IsWorkFolderName(const char *name) {
  return std::strlen(name) == std::strlen(kPattern) && std::strncmp(name, kPrefix, std::strlen(kPrefix)) == 0;
}

// The folder open as fd is the user's own, made by mkdtemp, older than a run needs to lock it, and no
// run holds its lock: the lock is taken and stays held until fd is closed.
bool IsDeadRunsFolder(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & 07777) == 0700 && status.st_mtime < std::time(nullptr) - kYoungSeconds &&
         ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void RemoveWhatRunsLeft(int folderFd) {
  DIR *entries = ::fdopendir(::dup(folderFd));
  if (entries == nullptr)
    return;
  while (const dirent *entry = ::readdir(entries)) {
    struct stat status {};
    if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
      ::unlinkat(folderFd, entry->d_name, 0);
  }
  ::closedir(entries);
}

} // namespace

PrivateWorkFolder::PrivateWorkFolder(const std::string &parent, WorkFolderHooks hooks) : hooks_(hooks) {
  std::string separator = !parent.empty() && parent.back() == '/' ? "" : "/";
  std::string folder = (hooks_.make != nullptr ? hooks_.make : MakeWithMkdtemp)(parent + separator + kPattern);
  if (folder.empty())
    return;
  name_ = folder + "/";
  lock_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_ < 0 || ::flock(lock_, LOCK_SH) != 0)
    remove();
}

PrivateWorkFolder::~PrivateWorkFolder() { remove(); }

void PrivateWorkFolder::remove() {
  if (name_.empty())
    return;
  DeleteWorkFiles(name_);
  ::unlink((name_ + kWorkFolderLockFile).c_str());
  ::rmdir(name_.c_str());
  if (lock_ >= 0)
    ::close(lock_);
  if (hooks_.forget != nullptr)
    hooks_.forget(name_.substr(0, name_.size() - 1));
  name_.clear();
}

std::string TemporaryFolderPath() { return FolderFromEnvironment("TMPDIR", "/tmp"); }

std::string RuntimeFolderPath() { return FolderFromEnvironment("XDG_RUNTIME_DIR", TemporaryFolderPath()); }

void SweepDeadWorkFolders() {
  SweepDeadWorkFolders(TemporaryFolderPath());
  if (RuntimeFolderPath() != TemporaryFolderPath())
    SweepDeadWorkFolders(RuntimeFolderPath());
}

void SweepDeadWorkFolders(const std::string &parent) {
  DIR *entries = ::opendir(parent.c_str());
  if (entries == nullptr)
    return;
  int parentFd = ::dirfd(entries);
  while (const dirent *entry = ::readdir(entries)) {
    if (!IsWorkFolderName(entry->d_name))
      continue;
    int folderFd = ::openat(parentFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
      continue;
    if (IsDeadRunsFolder(folderFd)) {
      RemoveWhatRunsLeft(folderFd);
      ::unlinkat(parentFd, entry->d_name, AT_REMOVEDIR);
    }
    ::close(folderFd);
  }
  ::closedir(entries);
}
