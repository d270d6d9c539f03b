// Pieces of data written once and read back later, held in memory up to a budget and the rest in a
// file without a name, so that memory does not grow with the data. The file is made on first need
// in the folder given (the output's, so that a picture's work stays on its disk) or, where that
// cannot hold it, in $TMPDIR or /tmp, and it vanishes with the store however the program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pxcodec {

class JpegSpillStore {
public:
  JpegSpillStore(std::string folder, uint64_t memoryBudget);
  ~JpegSpillStore();
  JpegSpillStore(const JpegSpillStore &) = delete;
  JpegSpillStore &operator=(const JpegSpillStore &) = delete;

  // Keeps the piece and returns its number: 0 for the first, then counting up.
  size_t add(std::vector<uint8_t> &&piece);
  // The piece, or as much of its start as limit says.
  std::vector<uint8_t> read(size_t piece, size_t limit = SIZE_MAX) const;
  bool spilled() const { return fd_ >= 0; }

private:
  struct Place {
    bool inFile = false;
    size_t index = 0;    // in memory: its place among the pieces held
    uint64_t offset = 0; // in the file
    size_t size = 0;
  };

  void openFile();
  [[noreturn]] void fail(const char *what, int error) const;

  std::string folder_;
  uint64_t memoryBudget_;
  uint64_t memoryUsed_ = 0;
  std::vector<std::vector<uint8_t>> inMemory_;
  std::vector<Place> places_;
  int fd_ = -1;
  uint64_t fileSize_ = 0;
};

} // namespace pxcodec
