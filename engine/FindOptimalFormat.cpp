#include "FindOptimalFormat.h"

#include "FileNames.h"
#include "FileSystem.h"
#include "WorkFiles.h"
#include "WorkFolderLock.h"

#include <sys/stat.h>

namespace {

// Makes a candidate afresh, readable by the user alone. A candidate whose conversion failed is removed,
// so that one left by an earlier search is never measured in its place.
bool MakeCandidate(const std::string &Source, const std::string &candidate, const std::string &WorkFolder) {
  std::string ignored;
  bool made = RemoveRegularFile(candidate, ignored) && MakeWorkFile(candidate, ignored) &&
              ConvertImageFileLocked(Source, candidate, WorkFolder, ExistingDest::ReplaceAll).ok;
  if (!made)
    RemoveRegularFile(candidate, ignored);
  return made;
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
  OptimalFormatResult optimal;
  for (const char *extension : {".png", ".jpg"}) {
    optimal.result = RefuseWorkFiles(Source, ChangeFileExt(Dest, extension), WorkFolder);
    if (!optimal.result.ok)
      return optimal;
  }
  WorkFolderLock lock(WorkFolder, WorkFolderLock::UntilFree);
  MakeCandidate(Source, WorkFolder + kCandidateBitmap, WorkFolder);
  bool madeJpeg = MakeCandidate(Source, WorkFolder + kCandidateJpeg, WorkFolder);
  bool madePng = MakeCandidate(Source, WorkFolder + kCandidatePng, WorkFolder);
  MakeCandidate(Source, WorkFolder + kCandidateMetafile, WorkFolder);

  optimal.FinalName = ChangeFileExt(Dest, ExtensionOfMadeCandidates(madeJpeg, madePng, WorkFolder));
  optimal.FinalIsSource = IsSameFile(optimal.FinalName, Source);
  if (!optimal.FinalIsSource)
    optimal.result = ConvertImageFileLocked(Source, optimal.FinalName, WorkFolder, existing);
  return optimal;
}
