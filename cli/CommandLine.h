// The command line of pixadoro-convert.
#pragma once

#include <string>
#include <vector>

enum class Clobber {
  LikeTheWindow, // a BMP destination is never replaced, the other kinds are
  Never,         // --no-clobber
  Always,        // --force
};

enum class Stripping {
  None,          // keep every piece of metadata
  AllButProfile, // --strip
  All,           // --strip-all: the profile too, the pixels converted into sRGB
};

struct Options {
  std::string to;        // --to: "bmp", "jpg", "jpeg", "png" or "wmf"; empty without it
  std::string from;      // --from: the kind of a picture read from standard input; empty without it
  std::string outputDir; // --output-dir
  bool optimal = false;
  bool deleteSource = false;
  bool recursive = false;
  bool quiet = false;
  unsigned jobs = 0; // 0: one per core
  Clobber clobber = Clobber::LikeTheWindow;
  std::string filesFrom;      // --files-from: a file of source names, "-" for standard input
  bool nullSeparated = false; // -0: the names in it end with NUL rather than a line feed
  bool dryRun = false;
  unsigned shardIndex = 1; // --shard K/N: the K-th of N parts of the batch, K from 1
  unsigned shardCount = 1;
  std::string reportFile; // --report: one JSON line per picture
  Stripping strip = Stripping::None;
  int quality = 90;        // --quality: of the JPEGs written, 1 to 100
  unsigned pngEffort = 0;  // --png-effort: 0 for "normal", else a deflate level from 1 ("fast") to 12 ("best")
};

struct CommandLine {
  enum Action { Help, Version, ConvertOne, ConvertMany, WrongUsage } action = WrongUsage;
  Options options;
  // ConvertOne: source and destination, either of them "-" for standard input or output; ConvertMany:
  // the sources.
  std::vector<std::string> names;
  std::string error;              // WrongUsage: what is wrong
};

CommandLine ParseCommandLine(const std::vector<std::string> &arguments);

extern const char *const kUsage;
extern const char *const kHelp;
extern const char *const kVersion;
