#include "FuzzInput.h"

#include "pxcodec.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// Files live in memory where the system offers it, so that the fuzzer spends its time decoding.
class Scratch {
public:
  Scratch() {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/pixadoro-fuzz-XXXXXX");
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch folder");
    folder = std::string(name.data()) + "/";
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  PxCodecSetPixelLimit(kFuzzPixelLimit);
  PxCodecSetMemoryLimit(kFuzzMemoryLimit);
  return 0;
}

const std::string &ScratchFolder() {
  static const Scratch scratch;
  return scratch.folder;
}

std::string WriteScratchFile(const char *name, const uint8_t *data, size_t size) {
  std::string path = ScratchFolder() + name;
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
    throw std::runtime_error("cannot write " + path);
  return path;
}

void DecodeIntoScratchBitmap(int (*decode)(const char *, const char *), const char *name, const uint8_t *data, size_t size) {
  std::string input = WriteScratchFile(name, data, size);
  std::string output = ScratchFolder() + "output.bmp";
  decode(input.c_str(), output.c_str());
  ::unlink(output.c_str());
}
