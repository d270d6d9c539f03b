// What a batch tells its user: one line per picture converted on standard output, a line on standard
// error for each picture skipped or failed, a progress bar on standard error when it is a terminal, and
// a summary at the end.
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

  // Whether a conversion failed, or a source that was to go could not.
  bool anyFailed() const { return failed_ > 0 || sourcesNotRemoved_ > 0; }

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
  size_t skipped_ = 0;
  size_t failed_ = 0;
  size_t sourcesNotRemoved_ = 0;
  uint64_t bytesIn_ = 0;
  uint64_t bytesOut_ = 0;
};

// Writes to standard output; when its reader has gone, the program ends quietly.
void PrintToOutput(const std::string &text);

// What a single conversion's outcome says on standard error, as both forms of the command print it:
// a failure, a skip unless quiet, a source kept.
void PrintOutcomeNotes(const std::string &source, const FileOutcome &outcome, bool quiet);
