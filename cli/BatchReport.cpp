#include "BatchReport.h"

#include "Interruption.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Seconds = std::chrono::duration<double>;

std::string Duration(double seconds) {
  long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

std::string Bytes(uint64_t bytes) {
  static constexpr const char *kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  for (; value >= 1024 && unit + 1 < std::size(kUnits); ++unit)
    value /= 1024;
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
  return text;
}

int TerminalColumns() {
  struct winsize size {};
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20 ? size.ws_col : 80;
}

} // namespace

void PrintToOutput(const std::string &text) {
  if ((std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) == EOF) && errno == EPIPE)
    EndByBrokenPipe();
}

void PrintFailure(const std::string &source, const FileOutcome &outcome) {
  std::fprintf(stderr, "pixadoro-convert: cannot convert %s: %s\n", source.c_str(), outcome.reason.c_str());
}

void PrintSourceKept(const std::string &source, const FileOutcome &outcome) {
  if (!outcome.sourceKept.empty())
    std::fprintf(stderr, "pixadoro-convert: %s: %s\n", source.c_str(), outcome.sourceKept.c_str());
}

BatchReport::BatchReport(const std::vector<PlannedConversion> &plan, const Options &options, bool terminal)
    : plan_(plan), options_(options), bar_(terminal && !options.quiet) {}

void BatchReport::started(size_t index) { current_ = plan_[index].source; }

void BatchReport::finished(size_t index, const FileOutcome &outcome) {
  const std::string &source = plan_[index].source;
  ++done_;
  clearBar();
  if (outcome.converted) {
    ++converted_;
    bytesIn_ += outcome.bytesIn;
    bytesOut_ += outcome.bytesOut;
    if (!options_.quiet && !bar_)
      PrintToOutput(source + " -> " + outcome.written + "\n");
    else if (!options_.quiet && options_.optimal)
      PrintToOutput(outcome.written + "\n");
    PrintSourceKept(source, outcome);
  } else {
    ++failed_;
    PrintFailure(source, outcome);
  }
  lastDrawn_ = {};
  tick();
}

void BatchReport::tick() {
  auto now = std::chrono::steady_clock::now();
  if (bar_ && now - lastDrawn_ >= std::chrono::milliseconds(100)) {
    lastDrawn_ = now;
    drawBar();
  }
}

void BatchReport::drawBar() {
  double elapsed = Seconds(std::chrono::steady_clock::now() - start_).count();
  std::string left = done_ > 0 ? ", about " + Duration(elapsed / done_ * (plan_.size() - done_)) + " left" : "";
  std::string counts = " " + std::to_string(done_) + "/" + std::to_string(plan_.size()) + "  " + Duration(elapsed) +
                       " elapsed" + left + "  ";
  int columns = TerminalColumns();
  int barWidth = std::max(10, std::min(40, columns / 3));
  int filled = plan_.empty() ? barWidth : static_cast<int>(barWidth * done_ / plan_.size());
  std::string line = "[" + std::string(filled, '#') + std::string(barWidth - filled, '-') + "]" + counts;
  int room = columns - 1 - static_cast<int>(line.size());
  if (room > 3)
    line += current_.size() <= static_cast<size_t>(room) ? current_ : "..." + current_.substr(current_.size() - (room - 3));
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
  barShown_ = true;
}

void BatchReport::clearBar() {
  if (barShown_)
    std::fputs("\r\033[K", stderr);
  barShown_ = false;
}

void BatchReport::summarise(bool interrupted) {
  clearBar();
  if (options_.quiet)
    return;
  double elapsed = Seconds(std::chrono::steady_clock::now() - start_).count();
  std::fprintf(stderr, "%sconverted %zu of %zu, %zu failed; %s in, %s out; %.1f s\n",
               interrupted ? "interrupted: " : "", converted_, plan_.size(), failed_, Bytes(bytesIn_).c_str(),
               Bytes(bytesOut_).c_str(), elapsed);
}
