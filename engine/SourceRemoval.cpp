#include "SourceRemoval.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

ConversionResult DeleteSourceAfterConversion(const std::string &Source, const std::string &Written) {
  if (!IsRegularFile(Written))
    return ConversionResult::Failure("the source was kept: " + Written + " was not written");
  if (IsSameFile(Source, Written))
    return {true, "the source was kept: it is the converted file itself"};
  std::string whyNot;
  if (!SyncFile(Written, whyNot))
    return ConversionResult::Failure("the source was kept: " + whyNot);
  if (::unlink(Source.c_str()) != 0)
    return ConversionResult::Failure("cannot delete " + Source + ": " + std::strerror(errno));
  return ConversionResult::Success();
}
