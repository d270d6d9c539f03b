// Read-only access to an input file by position. Reads go through pread rather than a memory map, so a
// file that shrinks while it is read gives a "truncated" error instead of a fault.
#pragma once

#include "ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pxcodec {

class InputFile final : public ByteSource {
public:
  explicit InputFile(const char *path);
  ~InputFile() override;
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  // The size when the file was opened.
  uint64_t size() const override { return size_; }

  size_t readSome(uint64_t offset, void *buffer, size_t count) override;

private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string path_;
};

} // namespace pxcodec
