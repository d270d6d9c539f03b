#include "StandInCodec.h"

#include "pxcodec.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace {

std::mutex guard;
std::vector<StandInCall> calls;
std::map<std::string, std::string> failures;
thread_local std::string lastError;
thread_local unsigned threadBudget = 0;
thread_local unsigned long long memoryLimit = 0;
thread_local int keptMetadata = 0;

thread_local int jpegQuality = 90;
thread_local unsigned pngEffort = 0;

int Record(const char *function, const char *input, const char *output) {
  std::lock_guard<std::mutex> lock(guard);
  calls.push_back({function, input, output, threadBudget, memoryLimit, keptMetadata, jpegQuality, pngEffort});
  if (auto failure = failures.find(function); failure != failures.end()) {
    lastError = failure->second;
    return PXCODEC_ERROR_MALFORMED;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    lastError = std::string("cannot open ") + input;
    return PXCODEC_ERROR_INPUT;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << bytes << function;
  if (!out.flush()) {
    lastError = std::string("cannot write ") + output;
    return PXCODEC_ERROR_OUTPUT;
  }
  lastError.clear();
  return PXCODEC_OK;
}

} // namespace

std::vector<StandInCall> StandInCalls() {
  std::lock_guard<std::mutex> lock(guard);
  return calls;
}

void ResetStandIn() {
  std::lock_guard<std::mutex> lock(guard);
  calls.clear();
  failures.clear();
}

void MakeStandInFail(const std::string &function, const std::string &reason) {
  std::lock_guard<std::mutex> lock(guard);
  failures[function] = reason;
}

extern "C" {
int JPEGToBitmap(const char *input, const char *output) { return Record("JPEGToBitmap", input, output); }
int PNGFileToBitmap(const char *input, const char *output) { return Record("PNGFileToBitmap", input, output); }
int WMFToBitmap(const char *input, const char *output) { return Record("WMFToBitmap", input, output); }
int BitmapToJPEG(const char *input, const char *output) { return Record("BitmapToJPEG", input, output); }
int BitmapFileToPNG(const char *input, const char *output) { return Record("BitmapFileToPNG", input, output); }
int BitmapToWMF(const char *input, const char *output) { return Record("BitmapToWMF", input, output); }
const char *PxCodecLastError(void) { return lastError.c_str(); }
const char *PxCodecStatusText(int) { return "stand-in"; }
void PxCodecSetThreads(unsigned threads) { threadBudget = threads; }
void PxCodecSetMemoryLimit(unsigned long long bytes) { memoryLimit = bytes; }
void PxCodecSetMetadata(int kept) { keptMetadata = kept; }
void PxCodecSetJpegQuality(int quality) { jpegQuality = quality; }
void PxCodecSetPngEffort(unsigned effort) { pngEffort = effort; }
}
