// A file written under no name in its target's folder and given the target's name only once it is
// complete, so that a failure, a crash or SIGKILL leaves nothing beside the target. Where the file system
// cannot make a file without a name, it is made under a hidden name beside the target instead, removed
// unless published.
#pragma once

#include <string>

class NewFile {
public:
  explicit NewFile(std::string target);
  ~NewFile();
  NewFile(const NewFile &) = delete;
  NewFile &operator=(const NewFile &) = delete;

  // Makes the file; false, with why, when it cannot. A target that exists as a regular file gives the
  // new file its permissions.
  bool open(std::string &whyNot);
  int fd() const { return fd_; }

  // Gives the complete file the target's name, in place of an existing target only when replacing
  // (otherwise an existing target fails with EEXIST). Closes the file. False, with why, on failure, when
  // nothing is left under either name.
  enum Publishing { WithoutReplacing, Replacing };
  bool publish(Publishing publishing, std::string &whyNot);

private:
  bool linkUnderHiddenName();
  static bool fail(const std::string &what, int error, std::string &whyNot);

  std::string target_;
  std::string named_; // the hidden name, where the file has one
  int fd_ = -1;
};
