#include "AppPath.h"

#include <cerrno>
#include <cstdlib>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/')
    folder += '/';
  return folder;
}

bool MakeFolders(const std::string &folder) {
  for (std::string::size_type slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1))
    if (::mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  return true;
}

// A folder this user may write and nobody else may: one where no other user can plant a link or swap
// a work file.
bool IsUsersOwnFolder(const std::string &folder) {
  struct stat status {};
  return !folder.empty() && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

std::string AppPath() {
  char name[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", name, sizeof name - 1);
  if (length <= 0)
    return std::string();
  std::string program(name, static_cast<size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

std::string ChooseWorkFolder(const std::string &ProgramFolder) {
  if (IsUsersOwnFolder(ProgramFolder))
    return ProgramFolder;
  const char *cache = std::getenv("XDG_CACHE_HOME");
  const char *home = std::getenv("HOME");
  std::string base = cache != nullptr && cache[0] == '/' ? cache
                     : home != nullptr && home[0] != '\0' ? std::string(home) + "/.cache"
                                                           : "";
  if (base.empty())
    return "";
  std::string folder = WithSeparator(base) + "pixadoro/";
  MakeFolders(folder);
  return IsUsersOwnFolder(folder) ? folder : "";
}
