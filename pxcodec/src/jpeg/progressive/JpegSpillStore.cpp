#include "JpegSpillStore.h"

#include "CodecError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace pxcodec {
namespace {

int OpenUnnamed(const std::string &folder) {
  return ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// A named file, made private and unlinked at once, where no file system at hand makes unnamed ones.
int OpenUnlinked(const std::string &folder) {
  std::string name = (folder.empty() ? std::string(".") : folder) + "/.pixadoro-jpeg-XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0)
    ::unlink(name.c_str());
  return fd;
}

std::string TemporaryFolder() {
  const char *folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

} // namespace

JpegSpillStore::JpegSpillStore(std::string folder, uint64_t memoryBudget)
    : folder_(std::move(folder)), memoryBudget_(memoryBudget) {}

JpegSpillStore::~JpegSpillStore() {
  if (fd_ >= 0)
    ::close(fd_);
}

size_t JpegSpillStore::add(std::vector<uint8_t> &&piece) {
  Place place;
  place.size = piece.size();
  if (memoryUsed_ + piece.size() <= memoryBudget_) {
    memoryUsed_ += piece.size();
    place.index = inMemory_.size();
    inMemory_.push_back(std::move(piece));
  } else {
    if (fd_ < 0)
      openFile();
    place.inFile = true;
    place.offset = fileSize_;
    for (size_t done = 0; done < piece.size();) {
      ssize_t written = ::pwrite(fd_, piece.data() + done, piece.size() - done, off_t(fileSize_ + done));
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0)
        fail("write", written < 0 ? errno : ENOSPC);
      done += size_t(written);
    }
    fileSize_ += piece.size();
  }
  places_.push_back(place);
  return places_.size() - 1;
}

std::vector<uint8_t> JpegSpillStore::read(size_t piece, size_t limit) const {
  const Place &place = places_[piece];
  size_t size = std::min(place.size, limit);
  if (!place.inFile)
    return std::vector<uint8_t>(inMemory_[place.index].begin(), inMemory_[place.index].begin() + ptrdiff_t(size));
  std::vector<uint8_t> bytes(size);
  for (size_t done = 0; done < bytes.size();) {
    ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, off_t(place.offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      fail("read", got < 0 ? errno : EIO);
    done += size_t(got);
  }
  return bytes;
}

void JpegSpillStore::openFile() {
  fd_ = OpenUnnamed(folder_);
  if (fd_ < 0)
    fd_ = OpenUnnamed(TemporaryFolder());
  if (fd_ < 0)
    fd_ = OpenUnlinked(TemporaryFolder());
  if (fd_ < 0)
    fail("make", errno);
}

void JpegSpillStore::fail(const char *what, int error) const {
  Fail(PXCODEC_ERROR_OUTPUT, std::string("could not ") + what + " the JPEG encoder's work file: " + std::strerror(error));
}

} // namespace pxcodec
