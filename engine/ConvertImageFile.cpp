#include "ConvertImageFile.h"

#include "BitmapCopy.h"
#include "FileSystem.h"
#include "ImageKind.h"
#include "WorkFiles.h"
#include "WorkFolderLock.h"
#include "pxcodec.h"

namespace {

using CodecFunction = int (*)(const char *, const char *);

CodecFunction FirstStage(TImageKind kind) {
  switch (kind) {
  case ikJPG:
  case ikJPEG: return JPEGToBitmap;
  case ikPNG: return PNGFileToBitmap;
  case ikWMF: return WMFToBitmap;
  default: return nullptr;
  }
}

CodecFunction SecondStage(TImageKind kind) {
  switch (kind) {
  case ikJPG:
  case ikJPEG: return BitmapToJPEG;
  case ikPNG: return BitmapFileToPNG;
  case ikWMF: return BitmapToWMF;
  default: return nullptr;
  }
}

// One stage: a copy for a bitmap, the codec otherwise.
ConversionResult RunStage(TImageKind bitmapSide, CodecFunction codec, const std::string &input,
                          const std::string &output, NewFile::Publishing publishing) {
  std::string whyNot;
  if (bitmapSide == ikBMP)
    return CopyBitmapFile(input, output, publishing, whyNot) ? ConversionResult::Success()
                                                             : ConversionResult::Failure(whyNot);
  if (codec(input.c_str(), output.c_str()) != PXCODEC_OK)
    return ConversionResult::Failure(PxCodecLastError());
  return ConversionResult::Success();
}

} // namespace

ConversionResult ConvertImageFileLocked(const std::string &Source, const std::string &Dest,
                                        const std::string &WorkFolder, ExistingDest existing) {
  const std::string bitmap = WorkFolder + kIntermediateBitmap;
  std::string whyNot;
  if (!RemoveRegularFile(bitmap, whyNot))
    return ConversionResult::Failure(whyNot);
  TImageKind sourceKind = GetImageKind(Source);
  TImageKind destKind = GetImageKind(Dest);
  if (sourceKind == ikUnknown)
    return ConversionResult::Failure("unsupported file type");
  if (destKind == ikUnknown)
    return ConversionResult::Failure("unsupported file type of the destination");
  if (existing == ExistingDest::KeepAll && Exists(Dest))
    return ConversionResult::Failure(Dest + " already exists");
  // The first stage replaces a bitmap made afresh, so that it stays the user's own.
  if (!MakeWorkFile(bitmap, whyNot))
    return ConversionResult::Failure(whyNot);
  ConversionResult first = RunStage(sourceKind, FirstStage(sourceKind), Source, bitmap, NewFile::Replacing);
  if (!first.ok) {
    RemoveRegularFile(bitmap, whyNot);
    return first;
  }
  NewFile::Publishing destPublishing =
      existing == ExistingDest::ReplaceAll ? NewFile::Replacing : NewFile::WithoutReplacing;
  return RunStage(destKind, SecondStage(destKind), bitmap, Dest, destPublishing);
}

ConversionResult ConvertImageFile(const std::string &Source, const std::string &Dest, const std::string &WorkFolder,
                                  ExistingDest existing) {
  if (ConversionResult refusal = RefuseWorkFiles(Source, Dest, WorkFolder); !refusal.ok)
    return refusal;
  WorkFolderLock lock(WorkFolder, WorkFolderLock::UntilFree);
  return ConvertImageFileLocked(Source, Dest, WorkFolder, existing);
}
