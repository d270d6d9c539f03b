// The --report file: one JSON object a line for each picture, for the program that runs the batch.
#pragma once

#include "BatchPlan.h"
#include "FileConversion.h"

#include <cstdio>
#include <string>

// Text as a JSON string, quotes included. Names are bytes: a byte that is no part of valid UTF-8 is
// written as the escape of a lone surrogate, \udc80 to \udcff, as Python's "surrogateescape" reads it
// back into the same byte, so that every name stays valid JSON and can be told apart from others.
std::string JsonString(const std::string &text);

class PictureReport {
public:
  PictureReport() = default;
  ~PictureReport();
  PictureReport(const PictureReport &) = delete;
  PictureReport &operator=(const PictureReport &) = delete;

  // Starts the file afresh; false, with why, when it cannot be made.
  bool open(const std::string &file, std::string &whyNot);
  // Writes the line of one picture, if a file is open, and flushes it so that a batch stopped half-way
  // leaves whole lines.
  void add(const PlannedConversion &planned, const FileOutcome &outcome);
  // Closes the file; false, with why, when any line could not be written.
  bool close(std::string &whyNot);

private:
  std::string name_;
  std::FILE *file_ = nullptr;
  int writeError_ = 0; // errno of the first line that could not be written
};
