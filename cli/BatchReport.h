// What a batch tells its user: a progress bar on a terminal, one line per picture otherwise, an error
// line for each failure, and a summary at the end.
#pragma once

#include "BatchPlan.h"
#include "FileConversion.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

class BatchReport {
public:
  BatchReport(const std::vector<PlannedConversion> &plan, const Options &options, bool terminal);

  void started(size_t index);
  void finished(size_t index, const FileOutcome &outcome);
  void tick();
  void summarise(bool interrupted);

  bool anyFailed() const { return failed_ > 0; }

private:
  void drawBar();
  void clearBar();

  const std::vector<PlannedConversion> &plan_;
  const Options &options_;
  bool bar_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDrawn_{};
  std::string current_;
  bool barShown_ = false;
  size_t done_ = 0;
  size_t converted_ = 0;
  size_t failed_ = 0;
  uint64_t bytesIn_ = 0;
  uint64_t bytesOut_ = 0;
};

// Writes to standard output; when its reader has gone, the program ends quietly.
void PrintToOutput(const std::string &text);

// One line for a single conversion's outcome, as printed by both forms of the command.
void PrintFailure(const std::string &source, const FileOutcome &outcome);
void PrintSourceKept(const std::string &source, const FileOutcome &outcome);
