// One picture of a batch, converted with the options of the command line.
#pragma once

#include "BatchPlan.h"
#include "CommandLine.h"

#include <cstdint>
#include <string>

enum class FileStatus {
  Converted,
  Skipped, // the destination exists and the rule keeps it
  Failed,
};

struct FileOutcome {
  FileStatus status = FileStatus::Failed;
  std::string written;    // the file written, or the source itself when it already was the optimal file
  std::string reason;     // why the conversion failed or was skipped
  std::string sourceKept; // with --delete-source: why the source stayed, when it did
  bool sourceRemovalFailed = false; // the source was to go and could not
  uint64_t bytesIn = 0;
  uint64_t bytesOut = 0;
  double seconds = 0;
};

// Why the destination of the conversion is kept as it is, by the rule for existing destinations;
// empty when the picture is to be converted.
std::string WhyDestinationIsKept(const PlannedConversion &planned, const Options &options);

FileOutcome ConvertPlannedFile(const PlannedConversion &planned, const Options &options, const std::string &workFolder);
