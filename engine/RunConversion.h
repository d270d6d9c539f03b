// One conversion as the window's Start button and the command line run it: the two-stage conversion,
// or the optimal-format search, then, when asked, the source removed once the picture is safely in
// another file.
#pragma once

#include "ConvertImageFile.h"

#include <string>

struct ConversionRequest {
  std::string Source;
  std::string Dest;
  bool findOptimal = false;  // Dest's kind is then chosen by the search
  bool deleteSource = false; // after a successful conversion into another file
  ExistingDest existing = ExistingDest::ReplaceAllButBitmap;
};

struct ConversionOutcome {
  ConversionResult converted;
  // The file that holds the picture: Dest, the search's final name, or the source itself when it
  // already was the optimal file.
  std::string written;
  // With deleteSource, after a successful conversion: whether the source went, and why it stayed.
  ConversionResult sourceRemoval;
};

// Converts through WorkFolder (a name ending in '/').
ConversionOutcome RunConversion(const ConversionRequest &request, const std::string &WorkFolder);
