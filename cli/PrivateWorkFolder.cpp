#include "PrivateWorkFolder.h"

#include "Interruption.h"
#include "WorkFiles.h"
#include "WorkFolderLock.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

PrivateWorkFolder::PrivateWorkFolder() {
  const char *temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp") +
                        "/pixadoro-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) != nullptr) {
    name_ = std::string(buffer.data()) + "/";
    RegisterWorkFolder(name_);
  }
}

PrivateWorkFolder::~PrivateWorkFolder() {
  if (name_.empty())
    return;
  DeleteWorkFiles(name_);
  ::unlink((name_ + kWorkFolderLockFile).c_str());
  ::rmdir(name_.c_str());
  UnregisterWorkFolder(name_);
}
