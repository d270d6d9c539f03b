#include "WorkFiles.h"

#include "FileSystem.h"
#include "WorkFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char *kWorkFiles[] = {kIntermediateBitmap, kCandidateBitmap, kCandidateJpeg, kCandidatePng,
                                      kCandidateMetafile};

} // namespace

void DeleteWorkFiles(const std::string &WorkFolder) {
  WorkFolderLock lock(WorkFolder, WorkFolderLock::IfFree);
  if (!lock.held())
    return;
  for (const char *name : kWorkFiles) {
    std::string ignored;
    RemoveRegularFile(WorkFolder + name, ignored);
  }
}

bool MakeWorkFile(const std::string &name, std::string &whyNot) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    whyNot = "cannot make the work file " + name + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

bool IsWorkFile(const std::string &name, const std::string &WorkFolder) {
  std::string::size_type slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  auto matches = [&](const char *work) {
    return (base == work && IsSameFile(folder, WorkFolder)) || IsSameFile(name, WorkFolder + work);
  };
  for (const char *work : kWorkFiles)
    if (matches(work))
      return true;
  return matches(kWorkFolderLockFile);
}

ConversionResult RefuseWorkFiles(const std::string &Source, const std::string &Dest, const std::string &WorkFolder) {
  if (WorkFolder.empty())
    return ConversionResult::Failure("there is no work folder");
  if (IsWorkFile(Source, WorkFolder))
    return ConversionResult::Failure("the source is one of the program's work files");
  if (IsWorkFile(Dest, WorkFolder))
    return ConversionResult::Failure("the destination is one of the program's work files");
  return ConversionResult::Success();
}
