// A stand-in for the codec library that records every call. Each function writes its output as the
// input's bytes followed by its own name, so a test can follow the data through both stages.
#pragma once

#include <string>
#include <vector>

struct StandInCall {
  std::string function;
  std::string input;
  std::string output;
  unsigned threads = 0; // the thread budget of the calling thread
  unsigned long long memory = 0; // the memory limit of the calling thread
  int metadata = 0;              // the metadata the calling thread keeps
  int jpegQuality = 90;          // and the encoder settings
  unsigned pngEffort = 0;
  bool operator==(const StandInCall &) const = default;
};

std::vector<StandInCall> StandInCalls();
void ResetStandIn();
// The next calls of function fail with reason, without writing anything.
void MakeStandInFail(const std::string &function, const std::string &reason);
