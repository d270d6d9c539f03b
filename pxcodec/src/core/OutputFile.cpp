#include "OutputFile.h"

#include "CodecError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pxcodec {
namespace {

constexpr size_t kBufferBytes = 1 << 20;
// The longest name of a folder entry on the usual file systems.
constexpr size_t kMaxNameBytes = 255;

std::string FolderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string suffix;
  for (int i = 0; i < 8; ++i)
    suffix += kLetters[device() % (sizeof kLetters - 1)];
  return suffix;
}

// ".NAME.xxxxxxxx.part" beside the output, NAME cut short where the whole would be too long a name.
std::string HiddenNameBeside(const std::string &path) {
  constexpr size_t kAddedBytes = sizeof "..xxxxxxxx.part" - 1;
  std::string folder = FolderOf(path);
  return folder + "." + path.substr(folder.size(), kMaxNameBytes - kAddedBytes) + "." + RandomSuffix() + ".part";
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

} // namespace

OutputFile::OutputFile(const char *path) : path_(path) {
  struct stat status {};
  bool exists = ::stat(path, &status) == 0;
  if (exists && S_ISDIR(status.st_mode))
    Fail(PXCODEC_ERROR_OUTPUT, path_ + " is a folder");
  // Without a name the file cannot be left behind, whatever ends the program.
  std::string folder = FolderOf(path_);
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    openHidden();
  if (fd_ < 0)
    failWrite(errno);
  // A replaced file's permissions stay, so that a private picture stays private.
  if (exists && S_ISREG(status.st_mode) && ::fchmod(fd_, status.st_mode & 0777) != 0) {
    int error = errno;
    discard();
    failWrite(error);
  }
  buffer_.reserve(kBufferBytes);
}

std::string OutputFile::folder() const { return FolderOf(path_); }

// Where the file system cannot make a file without a name.
void OutputFile::openHidden() {
  for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
    temporaryPath_ = HiddenNameBeside(path_);
    fd_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST)
      break;
  }
  if (fd_ < 0)
    temporaryPath_.clear();
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0)
    ::close(std::exchange(fd_, -1));
  if (!temporaryPath_.empty())
    ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

void OutputFile::write(const void *data, size_t count) {
  auto *bytes = static_cast<const unsigned char *>(data);
  if (buffer_.size() + count > kBufferBytes)
    flush();
  if (count >= kBufferBytes)
    writeFully(position_, bytes, count);
  else
    buffer_.insert(buffer_.end(), bytes, bytes + count);
  position_ += count;
}

void OutputFile::writeAt(uint64_t offset, const void *data, size_t count) {
  flush();
  writeFully(offset, static_cast<const unsigned char *>(data), count);
}

void OutputFile::flush() {
  if (!buffer_.empty())
    writeFully(position_ - buffer_.size(), buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputFile::writeFully(uint64_t offset, const unsigned char *data, size_t count) {
  while (count > 0) {
    ssize_t done = ::pwrite(fd_, data, count, static_cast<off_t>(offset));
    if (done < 0) {
      if (errno == EINTR)
        continue;
      failWrite(errno);
    }
    data += done;
    offset += static_cast<uint64_t>(done);
    count -= static_cast<size_t>(done);
  }
}

void OutputFile::commit() {
  flush();
  // A file without a name takes the output's name at once where there is none yet; otherwise it takes a
  // hidden name first and is then renamed over the output.
  if (temporaryPath_.empty() && LinkUnnamed(fd_, path_)) {
    if (::close(std::exchange(fd_, -1)) != 0) {
      int error = errno;
      ::unlink(path_.c_str());
      failWrite(error);
    }
    return;
  }
  if (temporaryPath_.empty())
    linkUnderHiddenName();
  if (::close(std::exchange(fd_, -1)) != 0)
    failWrite(errno);
  if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0)
    failWrite(errno);
  temporaryPath_.clear();
}

void OutputFile::linkUnderHiddenName() {
  if (errno != EEXIST)
    failWrite(errno);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hidden = HiddenNameBeside(path_);
    if (LinkUnnamed(fd_, hidden)) {
      temporaryPath_ = hidden;
      return;
    }
    if (errno != EEXIST)
      break;
  }
  failWrite(errno);
}

void OutputFile::failWrite(int error) {
  Fail(PXCODEC_ERROR_OUTPUT, "cannot write " + path_ + ": " + std::strerror(error));
}

} // namespace pxcodec
