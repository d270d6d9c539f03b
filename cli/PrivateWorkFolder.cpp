#include "PrivateWorkFolder.h"

#include "Interruption.h"
#include "WorkFiles.h"
#include "WorkFolderLock.h"

#include <cstdlib>
#include <unistd.h>

PrivateWorkFolder::PrivateWorkFolder() {
  const char *temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp") +
                        "/pixadoro-XXXXXX";
  std::string folder = MakeWorkFolder(pattern);
  if (!folder.empty())
    name_ = folder + "/";
}

PrivateWorkFolder::~PrivateWorkFolder() {
  if (name_.empty())
    return;
  DeleteWorkFiles(name_);
  ::unlink((name_ + kWorkFolderLockFile).c_str());
  ::rmdir(name_.c_str());
  ForgetWorkFolder(name_.substr(0, name_.size() - 1));
}
