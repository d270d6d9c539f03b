#include "ProgressLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

std::string Duration(double seconds) {
  long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character that starts at text[at], and its code point; a byte that starts
// none is a character of one byte, its own value.
size_t CharacterLength(const std::string &text, size_t at, uint32_t &codePoint) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  codePoint = lead;
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length <= 1 || at + length > text.size())
    return 1;
  uint32_t decoded = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(next))
      return 1;
    decoded = decoded << 6 | (next & 0x3F);
  }
  codePoint = decoded;
  return length;
}

bool IsWide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

std::string WithoutControls(std::string name) {
  for (char &c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '?';
  return name;
}

// The name, or "..." and as much of its end as fits in room columns.
std::string EndOfName(const std::string &name, size_t room) {
  if (DisplayWidth(name) <= room)
    return name;
  size_t start = name.size();
  for (size_t at = name.size(); at-- > 0;) {
    if (IsContinuation(static_cast<unsigned char>(name[at])) && at > 0)
      continue;
    if (DisplayWidth(name.substr(at)) + 3 > room)
      break;
    start = at;
  }
  return "..." + name.substr(start);
}

} // namespace

size_t DisplayWidth(const std::string &text) {
  size_t width = 0;
  for (size_t at = 0; at < text.size();) {
    uint32_t codePoint = 0;
    at += CharacterLength(text, at, codePoint);
    width += IsWide(codePoint) ? 2 : 1;
  }
  return width;
}

std::string ProgressLine(const Progress &progress, int columns) {
  size_t limit = static_cast<size_t>(std::max(columns - 1, 1));
  std::string counts = std::to_string(progress.done) + "/" + std::to_string(progress.total);
  std::string left = progress.done > 0 && progress.total >= progress.done
                         ? Duration(progress.elapsedSeconds / progress.done * (progress.total - progress.done))
                         : "";
  std::string times = "  " + Duration(progress.elapsedSeconds) + " elapsed" + (left.empty() ? "" : ", about " + left + " left");
  std::string shortTimes = left.empty() ? "" : " " + left + " left";

  size_t barWidth = std::min<size_t>(40, limit / 4);
  std::string bar;
  if (barWidth >= 10) {
    size_t filled = progress.total == 0 ? barWidth : barWidth * std::min(progress.done, progress.total) / progress.total;
    bar = "[" + std::string(filled, '#') + std::string(barWidth - filled, '-') + "] ";
  }
  std::string line = bar + counts;
  if (line.size() > limit)
    line = counts;
  if (line.size() + times.size() <= limit)
    line += times;
  else if (line.size() + shortTimes.size() <= limit)
    line += shortTimes;
  if (line.size() > limit)
    return line.substr(0, limit);
  // A name shorter than a few characters tells nothing.
  constexpr size_t kShortestName = 8;
  if (!progress.current.empty() && line.size() + 2 + kShortestName <= limit)
    line += "  " + EndOfName(WithoutControls(progress.current), limit - line.size() - 2);
  return line;
}
