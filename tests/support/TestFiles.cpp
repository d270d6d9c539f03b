#include "TestFiles.h"

#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

TemporaryFolder::TemporaryFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/pixadoro-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder");
  name_ = std::string(buffer.data()) + "/";
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(name_, ignored);
}

std::string ReadFile(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &name, const std::string &bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush())
    throw std::runtime_error("cannot write " + name);
}

bool PathExists(const std::string &name) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

bool SetImmutable(const std::string &name, bool immutable) {
  int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0)
    return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

std::string TestDataFolder() { return PIXADORO_TEST_DATA "/"; }

std::string SmallBitmap() { return ReadFile(TestDataFolder() + "cli/tiny.bmp"); }

void WriteLargeBitmap(const std::string &name) {
  constexpr uint32_t kSide = 6000, kStride = kSide * 3, kPixelBytes = kStride * kSide, kHeaderBytes = 54;
  auto le = [](uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
      out += static_cast<char>(value >> (8 * i));
    return out;
  };
  WriteFile(name, "BM" + le(kHeaderBytes + kPixelBytes, 4) + le(0, 4) + le(kHeaderBytes, 4) + le(40, 4) + le(kSide, 4) +
                      le(kSide, 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(kPixelBytes, 4) + std::string(16, '\0'));
  std::filesystem::resize_file(name, kHeaderBytes + kPixelBytes);
}

std::string CorpusFolder() {
  const char *override = std::getenv("PIXADORO_CORPUS");
  std::string folder = override != nullptr ? override : PIXADORO_SOURCE_DIR "/../shared/corpus";
  return std::filesystem::is_directory(folder) ? folder + "/" : std::string();
}
