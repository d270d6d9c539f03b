#include "BatchReport.h"

#include "Interruption.h"
#include "ProgressLine.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using Seconds = std::chrono::duration<double>;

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
  return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

} // namespace

void PrintToOutput(const std::string &text) {
  if ((std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) == EOF) && errno == EPIPE)
    EndByBrokenPipe();
}

void PrintOutcomeNotes(const std::string &source, const FileOutcome &outcome, bool quiet) {
  if (outcome.status == FileStatus::Failed)
    std::fprintf(stderr, "pixadoro-convert: cannot convert %s: %s\n", source.c_str(), outcome.reason.c_str());
  else if (outcome.status == FileStatus::Skipped && !quiet)
    std::fprintf(stderr, "pixadoro-convert: skipped %s: %s\n", source.c_str(), outcome.reason.c_str());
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
  switch (outcome.status) {
  case FileStatus::Converted:
    ++converted_;
    bytesIn_ += outcome.bytesIn;
    bytesOut_ += outcome.bytesOut;
    if (!options_.quiet)
      PrintToOutput(source + " -> " + outcome.written + "\n");
    break;
  case FileStatus::Skipped: ++skipped_; break;
  case FileStatus::Failed: ++failed_; break;
  }
  sourcesNotRemoved_ += outcome.sourceRemovalFailed ? 1 : 0;
  PrintOutcomeNotes(source, outcome, options_.quiet);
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
  Progress progress{done_, plan_.size(), Seconds(std::chrono::steady_clock::now() - start_).count(), current_};
  std::fprintf(stderr, "\r%s\033[K", ProgressLine(progress, TerminalColumns()).c_str());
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
  std::string notStarted = interrupted ? ", " + std::to_string(plan_.size() - done_) + " not started" : "";
  std::fprintf(stderr, "%s%zu converted, %zu skipped, %zu failed%s; %s in, %s out; %.1f s\n",
               interrupted ? "interrupted: " : "", converted_, skipped_, failed_, notStarted.c_str(),
               Bytes(bytesIn_).c_str(), Bytes(bytesOut_).c_str(), elapsed);
}
