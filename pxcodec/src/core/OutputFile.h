// An output file written atomically: the bytes go to a file without a name in the output's folder, which
// commit() gives the output's name, replacing an existing output. Until then the output is untouched,
// and a file that is never committed vanishes with the program, however it ends. Where the file system
// cannot make a file without a name, the file has a hidden name beside the output until then, and is
// removed unless committed. A replaced output's permissions carry over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pxcodec {

class OutputFile {
public:
  explicit OutputFile(const char *path);
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  // Appends at the end of what was written sequentially; buffered in large blocks.
  void write(const void *data, size_t count);
  // Writes at an absolute position, for formats whose rows land out of order.
  void writeAt(uint64_t offset, const void *data, size_t count);
  // Bytes written sequentially so far.
  uint64_t position() const { return position_; }
  // The folder the output is written in, ending in '/', or "" for the current one.
  std::string folder() const;

  void commit();

private:
  void openHidden();
  void linkUnderHiddenName();
  void discard();
  void flush();
  void writeFully(uint64_t offset, const unsigned char *data, size_t count);
  [[noreturn]] void failWrite(int error);

  std::string path_;
  std::string temporaryPath_; // the hidden name, while the file has one
  int fd_ = -1;
  std::vector<unsigned char> buffer_;
  uint64_t position_ = 0;
};

} // namespace pxcodec
