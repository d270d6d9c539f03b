#include "FileConversion.h"

#include "FileNames.h"
#include "FileSystem.h"
#include "ImageKind.h"
#include "RunConversion.h"
#include "pxcodec.h"

#include <chrono>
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

FileOutcome Convert(const PlannedConversion &planned, const Options &options, const std::string &workFolder) {
  FileOutcome outcome;
  outcome.reason = planned.refusal;
  if (!planned.refusal.empty())
    return outcome;
  outcome.reason = WhyDestinationIsKept(planned, options);
  if (!outcome.reason.empty()) {
    outcome.status = FileStatus::Skipped;
    return outcome;
  }
  if (!options.outputDir.empty() && !MakeFolderFor(planned.dest, outcome.reason))
    return outcome;
  outcome.bytesIn = SizeOf(planned.source);
  ConversionOutcome run = RunConversion(
      {planned.source, planned.dest, options.optimal, options.deleteSource, ExistingDestOf(options.clobber)}, workFolder);
  outcome.written = run.written;
  outcome.status = run.converted.ok ? FileStatus::Converted : FileStatus::Failed;
  outcome.reason = run.converted.reason;
  if (!run.converted.ok)
    return outcome;
  outcome.bytesOut = SizeOf(outcome.written);
  outcome.sourceKept = run.sourceRemoval.reason;
  outcome.sourceRemovalFailed = !run.sourceRemoval.ok;
  return outcome;
}

} // namespace

std::string WhyDestinationIsKept(const PlannedConversion &planned, const Options &options) {
  if (!planned.skip.empty())
    return planned.skip;
  // The optimal search may write either kind, so with --no-clobber either one found keeps the picture
  // as it was; the window's rule keeps only bitmaps, which that search never writes.
  std::vector<std::string> destinations{planned.dest};
  if (options.optimal)
    destinations = {ChangeFileExt(planned.dest, ".png"), ChangeFileExt(planned.dest, ".jpg")};
  for (const std::string &dest : destinations) {
    bool kept = options.clobber == Clobber::Never ||
                (options.clobber == Clobber::LikeTheWindow && GetImageKind(dest) == ikBMP);
    if (kept && Exists(dest))
      return dest + " exists";
  }
  // Converting a picture into itself would only lose quality, or turn a drawing into one bitmap, for good.
  if (!options.optimal && options.clobber != Clobber::Always && IsSameFile(planned.source, planned.dest))
    return "it is its own destination, already of that kind (--force converts it again)";
  return "";
}

int KeptMetadata(Stripping strip) {
  switch (strip) {
  case Stripping::AllButProfile: return PXCODEC_KEEP_COLOUR_PROFILE;
  case Stripping::All: return PXCODEC_KEEP_NO_METADATA;
  default: return PXCODEC_KEEP_ALL_METADATA;
  }
}

FileOutcome ConvertPlannedFile(const PlannedConversion &planned, const Options &options, const std::string &workFolder) {
  auto start = std::chrono::steady_clock::now();
  PxCodecSetMetadata(KeptMetadata(options.strip));
  PxCodecSetJpegQuality(options.quality);
  PxCodecSetPngEffort(options.pngEffort);
  FileOutcome outcome = Convert(planned, options, workFolder);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}
