// Reads a metafile's headers and then its records one at a time. Each record's declared size is
// checked against the bytes left in the file before it is read; the next record starts where the
// declared size ends, so records the player does not know are skipped whole. A record the end of the
// file cuts short ends the records, as the Windows graphics interface plays what comes before it.
#pragma once

#include "InputFile.h"
#include "WmfFormat.h"

#include <cstdint>
#include <vector>

namespace pxcodec {

struct MetafileHeader {
  bool placeable = false;
  int16_t left = 0, top = 0, right = 0, bottom = 0; // the placeable bounding box, in metafile units
  uint16_t unitsPerInch = 0;
  uint64_t firstRecord = 0;
};

// One record's parameters. Every accessor checks its position against the record and fails as
// malformed when a record is shorter than its fields.
class WmfRecord {
public:
  RecordFunction function = RecordFunction::Eof;

  size_t bytes() const { return params_.size(); }
  size_t words() const { return params_.size() / 2; }
  uint16_t u16(size_t word) const;
  int16_t s16(size_t word) const { return static_cast<int16_t>(u16(word)); }
  uint32_t u32(size_t word) const { return u16(word) | static_cast<uint32_t>(u16(word + 1)) << 16; }
  // count bytes starting at byte offset `from`.
  const uint8_t *span(size_t from, size_t count) const;
  // The bytes from offset `from` to the record's end.
  size_t bytesFrom(size_t from) const { return from <= params_.size() ? params_.size() - from : 0; }

  std::vector<uint8_t> &storage() { return params_; }

private:
  std::vector<uint8_t> params_;
};

class WmfRecordReader {
public:
  explicit WmfRecordReader(const char *path);

  const MetafileHeader &header() const { return header_; }
  uint64_t fileBytes() const { return file_.size(); }

  // Reads the next record; false after the EOF record, at the end of a file whose records stop
  // cleanly without one, or at a record the end of the file cuts short.
  bool next(WmfRecord &record);
  void rewind();
  // Whether reading stopped at a record cut short by the end of the file.
  bool cutShort() const { return cutShort_; }

private:
  void readHeaders();
  bool endCutShort();

  InputFile file_;
  MetafileHeader header_;
  uint64_t position_ = 0;
  uint32_t recordsRead_ = 0;
  bool ended_ = false;
  bool cutShort_ = false;
};

} // namespace pxcodec
