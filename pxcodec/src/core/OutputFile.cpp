#include "OutputFile.h"

#include "CodecError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace pxcodec {
namespace {

constexpr size_t kBufferBytes = 1 << 20;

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

} // namespace

OutputFile::OutputFile(const char *path) : path_(path) {
  struct stat status {};
  if (::stat(path, &status) == 0 && S_ISDIR(status.st_mode))
    Fail(PXCODEC_ERROR_OUTPUT, path_ + " is a folder");
  std::string folder = FolderOf(path_);
  std::string base = path_.substr(folder.size());
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporaryPath_ = folder + "." + base + "." + RandomSuffix() + ".part";
    fd_ = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100))
      Fail(PXCODEC_ERROR_OUTPUT, "cannot write " + path_ + ": " + std::strerror(errno));
  }
  buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temporaryPath_.c_str());
  }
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
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temporaryPath_.c_str());
    Fail(PXCODEC_ERROR_OUTPUT, "cannot write " + path_ + ": " + std::strerror(error));
  }
  if (::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
    int error = errno;
    ::unlink(temporaryPath_.c_str());
    Fail(PXCODEC_ERROR_OUTPUT, "cannot write " + path_ + ": " + std::strerror(error));
  }
}

void OutputFile::failWrite(int error) {
  Fail(PXCODEC_ERROR_OUTPUT, "cannot write " + path_ + ": " + std::strerror(error));
}

} // namespace pxcodec
