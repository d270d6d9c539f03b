#include "FindOptimalFormat.h"

#include "FileNames.h"
#include "FileSystem.h"
#include "WorkFiles.h"
#include "WorkFolderLock.h"

#include <sys/stat.h>

namespace {

// Converts into a candidate that takes part in the size comparison. A candidate whose conversion
// failed is removed, so that one left by an earlier search is never measured in its place.
bool MakeMeasuredCandidate(const std::string &Source, const std::string &candidate, const std::string &WorkFolder) {
  if (ConvertImageFileLocked(Source, candidate, WorkFolder).ok)
    return true;
  std::string ignored;
  RemoveRegularFile(candidate, ignored);
  return false;
}

// A candidate that could not be made loses the comparison (JPEG cannot hold a picture wider than 65500
// pixels, while PNG can); when neither was made, the final JPEG conversion reports why.
std::string ExtensionOfMadeCandidates(bool madeJpeg, bool madePng, const std::string &WorkFolder) {
  if (madeJpeg != madePng)
    return madePng ? ".png" : ".jpg";
  return ChooseOptimalExtension(FileSizeOf(WorkFolder + kCandidateJpeg), FileSizeOf(WorkFolder + kCandidatePng));
}

} // namespace

int32_t FileSizeOf(const std::string &FileName) {
  struct stat status {};
  if (::stat(FileName.c_str(), &status) != 0)
    return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(status.st_size));
}

std::string ChooseOptimalExtension(int32_t JpegSize, int32_t PngSize) { return PngSize < JpegSize ? ".png" : ".jpg"; }

OptimalFormatResult FindOptimalFormat(const std::string &Source, const std::string &Dest, const std::string &WorkFolder,
                                      ExistingDest existing) {
  WorkFolderLock lock(WorkFolder, WorkFolderLock::UntilFree);
  ConvertImageFileLocked(Source, WorkFolder + kCandidateBitmap, WorkFolder);
  bool madeJpeg = MakeMeasuredCandidate(Source, WorkFolder + kCandidateJpeg, WorkFolder);
  bool madePng = MakeMeasuredCandidate(Source, WorkFolder + kCandidatePng, WorkFolder);
  ConvertImageFileLocked(Source, WorkFolder + kCandidateMetafile, WorkFolder);

  OptimalFormatResult optimal;
  optimal.FinalName = ChangeFileExt(Dest, ExtensionOfMadeCandidates(madeJpeg, madePng, WorkFolder));
  optimal.FinalIsSource = IsSameFile(optimal.FinalName, Source);
  if (!optimal.FinalIsSource)
    optimal.result = ConvertImageFileLocked(Source, optimal.FinalName, WorkFolder, existing);
  return optimal;
}
