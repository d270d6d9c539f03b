#include "PictureReport.h"

#include <cerrno>
#include <cstring>

namespace {

const char *StatusName(FileStatus status) {
  switch (status) {
  case FileStatus::Converted: return "converted";
  case FileStatus::Skipped: return "skipped";
  case FileStatus::Failed: break;
  }
  return "failed";
}

// The length of the valid UTF-8 character that starts at text[at], or 0 when none does (overlong
// forms, surrogates and code points past U+10FFFF are invalid too).
size_t ValidCharacterLength(const std::string &text, size_t at) {
  auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
  auto continues = [&](size_t i, unsigned low = 0x80, unsigned high = 0xBF) { return byte(i) >= low && byte(i) <= high; };
  unsigned lead = byte(0);
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return continues(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    return continues(1, low, high) && continues(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
  }
  return 0;
}

} // namespace

std::string JsonString(const std::string &text) {
  std::string json = "\"";
  for (size_t at = 0; at < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    size_t length = ValidCharacterLength(text, at);
    char escape[8];
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\udc%02x", c);
      json += escape;
      length = 1;
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      json += escape;
    } else {
      json.append(text, at, length);
    }
    at += length;
  }
  return json + "\"";
}

PictureReport::~PictureReport() {
  if (file_ != nullptr)
    std::fclose(file_);
}

bool PictureReport::open(const std::string &file, std::string &whyNot) {
  name_ = file;
  file_ = std::fopen(file.c_str(), "w");
  if (file_ == nullptr)
    whyNot = "cannot write the report " + file + ": " + std::strerror(errno);
  return file_ != nullptr;
}

void PictureReport::add(const PlannedConversion &planned, const FileOutcome &outcome) {
  if (file_ == nullptr)
    return;
  const std::string &destination = outcome.written.empty() ? planned.dest : outcome.written;
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, ",\"bytes\":%llu,\"seconds\":%.3f}\n",
                static_cast<unsigned long long>(outcome.bytesOut), outcome.seconds);
  std::string line = "{\"source\":" + JsonString(planned.source) + ",\"destination\":" + JsonString(destination) +
                     ",\"status\":\"" + StatusName(outcome.status) + "\",\"reason\":" + JsonString(outcome.reason) +
                     numbers;
  if ((std::fputs(line.c_str(), file_) == EOF || std::fflush(file_) == EOF) && writeError_ == 0)
    writeError_ = errno;
}

bool PictureReport::close(std::string &whyNot) {
  if (file_ == nullptr)
    return true;
  if (std::fclose(file_) != 0 && writeError_ == 0)
    writeError_ = errno;
  file_ = nullptr;
  if (writeError_ != 0)
    whyNot = "cannot write the report " + name_ + ": " + std::strerror(writeError_);
  return writeError_ == 0;
}
