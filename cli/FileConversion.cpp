#include "FileConversion.h"

#include "RunConversion.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

uint64_t SizeOf(const std::string &name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

ExistingDest ExistingDestOf(Clobber clobber) {
  switch (clobber) {
  case Clobber::Never: return ExistingDest::KeepAll;
  case Clobber::Always: return ExistingDest::ReplaceAll;
  case Clobber::LikeTheWindow: break;
  }
  return ExistingDest::ReplaceAllButBitmap;
}

bool MakeFolderFor(const std::string &dest, std::string &whyNot) {
  std::filesystem::path folder = std::filesystem::path(dest).parent_path();
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error))
    return true;
  std::filesystem::create_directories(folder, error);
  if (error)
    whyNot = "cannot make the folder " + folder.string() + ": " + error.message();
  return !error;
}

} // namespace

FileOutcome ConvertPlannedFile(const PlannedConversion &planned, const Options &options, const std::string &workFolder) {
  FileOutcome outcome;
  outcome.reason = planned.refusal;
  if (!planned.refusal.empty() || (!options.outputDir.empty() && !MakeFolderFor(planned.dest, outcome.reason)))
    return outcome;
  outcome.bytesIn = SizeOf(planned.source);
  ConversionOutcome run = RunConversion(
      {planned.source, planned.dest, options.optimal, options.deleteSource, ExistingDestOf(options.clobber)}, workFolder);
  outcome.written = run.written;
  outcome.converted = run.converted.ok;
  outcome.reason = run.converted.reason;
  if (!run.converted.ok)
    return outcome;
  outcome.bytesOut = SizeOf(outcome.written);
  outcome.sourceKept = run.sourceRemoval.reason;
  return outcome;
}
