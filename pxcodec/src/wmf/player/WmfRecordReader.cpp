#include "WmfRecordReader.h"

#include "CodecError.h"
#include "LittleEndian.h"

#include <cstdio>
#include <string>

namespace pxcodec {
namespace {

constexpr uint16_t kMemoryMetafile = 1;
constexpr uint16_t kDiskMetafile = 2;
constexpr uint16_t kVersion1 = 0x0100;

std::string FunctionName(RecordFunction function) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", unsigned(function));
  return text;
}

[[noreturn]] void FailNotMetafile() { Fail(PXCODEC_ERROR_FORMAT, "not a WMF file"); }

} // namespace

uint16_t WmfRecord::u16(size_t word) const {
  if (2 * word + 2 > params_.size())
    Fail(PXCODEC_ERROR_MALFORMED, "a metafile record of function " + FunctionName(function) +
                                      " is shorter than its fields");
  return ReadU16(params_.data() + 2 * word);
}

const uint8_t *WmfRecord::span(size_t from, size_t count) const {
  if (from > params_.size() || count > params_.size() - from)
    Fail(PXCODEC_ERROR_MALFORMED, "a metafile record holds fewer bytes than it declares");
  return params_.data() + from;
}

WmfRecordReader::WmfRecordReader(const char *path) : file_(path) { readHeaders(); }

void WmfRecordReader::readHeaders() {
  uint8_t bytes[kPlaceableHeaderBytes + kMetafileHeaderBytes] = {};
  size_t got = file_.readSome(0, bytes, sizeof bytes);
  const uint8_t *meta = bytes;
  if (got >= 4 && ReadU32(bytes) == kPlaceableKey) {
    if (got < sizeof bytes)
      Fail(PXCODEC_ERROR_TRUNCATED, "the metafile header is truncated");
    header_.placeable = true;
    header_.left = ReadS16(bytes + 6);
    header_.top = ReadS16(bytes + 8);
    header_.right = ReadS16(bytes + 10);
    header_.bottom = ReadS16(bytes + 12);
    header_.unitsPerInch = ReadU16(bytes + 14);
    meta += kPlaceableHeaderBytes;
  } else if (got < kMetafileHeaderBytes) {
    if (got >= 6 && ReadU16(bytes + 2) == kMetafileHeaderWords)
      Fail(PXCODEC_ERROR_TRUNCATED, "the metafile header is truncated");
    FailNotMetafile();
  }
  uint16_t type = ReadU16(meta);
  uint16_t headerWords = ReadU16(meta + 2);
  uint16_t version = ReadU16(meta + 4);
  if ((type != kMemoryMetafile && type != kDiskMetafile) || headerWords != kMetafileHeaderWords ||
      (version != kMetafileVersion && version != kVersion1))
    FailNotMetafile();
  header_.firstRecord = static_cast<uint64_t>(meta - bytes) + kMetafileHeaderBytes;
  position_ = header_.firstRecord;
}

void WmfRecordReader::rewind() {
  position_ = header_.firstRecord;
  recordsRead_ = 0;
  ended_ = false;
  cutShort_ = false;
}

bool WmfRecordReader::endCutShort() {
  ended_ = true;
  cutShort_ = true;
  return false;
}

bool WmfRecordReader::next(WmfRecord &record) {
  if (ended_)
    return false;
  uint64_t left = file_.size() - position_;
  if (left == 0) { // the records stop cleanly without an EOF record: the picture drawn so far stands
    ended_ = true;
    return false;
  }
  if (++recordsRead_ > kMaxRecords)
    Fail(PXCODEC_ERROR_LIMIT, "the metafile holds more than " + std::to_string(kMaxRecords) + " records");
  uint8_t head[kRecordHeaderBytes];
  if (left < sizeof head)
    return endCutShort();
  file_.readExactly(position_, head, sizeof head, "a metafile record is truncated");
  uint64_t bytes = uint64_t{ReadU32(head)} * 2;
  record.function = static_cast<RecordFunction>(ReadU16(head + 4));
  if (bytes < kRecordHeaderBytes)
    Fail(PXCODEC_ERROR_MALFORMED, "a metafile record declares a size of " + std::to_string(bytes / 2) + " words");
  if (bytes > left)
    return endCutShort();
  if (bytes > kMaxRecordBytes)
    Fail(PXCODEC_ERROR_LIMIT, "a metafile record of " + std::to_string(bytes) + " bytes is larger than the limit");
  std::vector<uint8_t> &params = record.storage();
  params.resize(bytes - kRecordHeaderBytes);
  file_.readExactly(position_ + kRecordHeaderBytes, params.data(), params.size(), "a metafile record is truncated");
  position_ += bytes;
  if (record.function == RecordFunction::Eof) {
    ended_ = true;
    return false;
  }
  return true;
}

} // namespace pxcodec
