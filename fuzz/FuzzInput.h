// Fuzz targets hand their bytes to the codec as a file, since the codec reads files by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Pictures of up to 16 million pixels: larger ones, which the codec's own limits allow, spend seconds
// drawing and writing pixels, and the fuzzer's time is better spent on the decoders' logic.
inline constexpr uint64_t kFuzzPixelLimit = 16 << 20;
// What one input may take for its pictures: a quarter of the codec's default, as a worker of a batch
// of four has, so that an input costing far more memory than its picture shows up as a finding.
inline constexpr uint64_t kFuzzMemoryLimit = 256 << 20;

// Run once before the first input, by libFuzzer and by the replaying main() alike. Holds the codec's
// conversions to kFuzzPixelLimit and kFuzzMemoryLimit; targets that call its parts pass the limits
// themselves.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

// A folder for the target's files, made once per process, ending in '/'.
const std::string &ScratchFolder();

// Writes the bytes into ScratchFolder() + name and returns that file's name.
std::string WriteScratchFile(const char *name, const uint8_t *data, size_t size);

// Runs a first-stage decoder on the bytes, given as a file of that name, into a bitmap that is then removed.
void DecodeIntoScratchBitmap(int (*decode)(const char *, const char *), const char *name, const uint8_t *data, size_t size);
