// Work folders of one run's own: made with mkdtemp (mode 0700) in a temporary folder and removed with
// their work files when the run is done with them. A run holds a lock on its folder for as long as it
// uses it, so that a later run can tell the folder of a run that died (killed, or its computer switched
// off), which SweepDeadWorkFolders removes, from a folder in use.
#pragma once

#include <string>

// What a program that removes its work folders itself, when a signal stops it, is told: make turns a
// mkdtemp pattern into a folder ("" when it cannot); forget hears of a folder once it is gone.
struct WorkFolderHooks {
  std::string (*make)(std::string pattern) = nullptr; // mkdtemp when not given
  void (*forget)(const std::string &folder) = nullptr;
};

class PrivateWorkFolder {
public:
  explicit PrivateWorkFolder(const std::string &parent, WorkFolderHooks hooks = {});
  ~PrivateWorkFolder();
  PrivateWorkFolder(const PrivateWorkFolder &) = delete;
  PrivateWorkFolder &operator=(const PrivateWorkFolder &) = delete;

  // Ends in '/'; empty when no folder could be made.
  const std::string &name() const { return name_; }

private:
  void remove();

  std::string name_;
  int lock_ = -1; // the folder itself, locked shared
  WorkFolderHooks hooks_;
};

// $TMPDIR, or /tmp when it is not set.
std::string TemporaryFolderPath();
// $XDG_RUNTIME_DIR, the user's own, or TemporaryFolderPath() when it is not set.
std::string RuntimeFolderPath();

// Removes the work folders that runs which ended without removing them left in TemporaryFolderPath() and
// RuntimeFolderPath(): the user's own, made by mkdtemp, with no run holding their lock, and not made in
// the last seconds. The files in such a folder are removed, then the folder if that empties it; a folder
// inside it keeps it.
void SweepDeadWorkFolders();
void SweepDeadWorkFolders(const std::string &parent);
