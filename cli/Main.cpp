// pixadoro-convert: converts pictures from the command line with the window's engine, one at a time or
// a whole batch on every core.
#include "BatchPlan.h"
#include "BatchReport.h"
#include "BatchRunner.h"
#include "BatchShard.h"
#include "CommandLine.h"
#include "DryRun.h"
#include "FileConversion.h"
#include "Interruption.h"
#include "NameList.h"
#include "PictureReport.h"
#include "PrivateWorkFolder.h"
#include "StandardStreams.h"
#include "pxcodec.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kWrongUsage = 2;
constexpr const char *kReceivedInput = "standard-input"; // in the work folder, until its kind is known

// Saves standard input into the work folder under the extension of its kind; false, with why, when it
// cannot, or the kind is unknown.
bool SaveInput(const Options &options, const std::string &workFolder, std::string &saved, std::string &whyNot) {
  std::string received = workFolder + kReceivedInput;
  if (!SaveStandardInput(received, whyNot))
    return false;
  std::string extension = options.from.empty() ? ExtensionBySignature(received) : "." + options.from;
  if (extension.empty()) {
    whyNot = "standard input holds no BMP, JPEG, PNG or WMF picture (--from names its kind)";
    return false;
  }
  saved = received + extension;
  if (::rename(received.c_str(), saved.c_str()) != 0) {
    whyNot = "cannot rename " + received + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

FileOutcome ConvertOneFile(const CommandLine &line, const std::string &workFolder, PlannedConversion &planned) {
  FileOutcome outcome;
  if (workFolder.empty()) {
    outcome.reason = "cannot make a work folder";
    return outcome;
  }
  bool fromInput = line.names[0] == "-", toOutput = line.names[1] == "-";
  if (fromInput && !SaveInput(line.options, workFolder, planned.source, outcome.reason))
    return outcome;
  if (toOutput)
    planned.dest = workFolder + "standard-output." + line.options.to;
  outcome = ConvertPlannedFile(planned, line.options, workFolder);
  if (toOutput && outcome.status == FileStatus::Converted && !SendToStandardOutput(planned.dest, outcome.reason))
    outcome.status = FileStatus::Failed;
  return outcome;
}

// The work folder removes only the engine's work files: the files that stand for standard input and
// output go first.
void RemoveStandardFiles(const CommandLine &line, const PlannedConversion &planned, const std::string &workFolder) {
  if (workFolder.empty())
    return;
  ::unlink((workFolder + kReceivedInput).c_str());
  if (line.names[0] == "-")
    ::unlink(planned.source.c_str());
  if (line.names[1] == "-")
    ::unlink(planned.dest.c_str());
}

int ConvertOne(const CommandLine &line, PictureReport &pictureReport) {
  PlannedConversion planned = PlanTwoNames(line.options, line.names[0], line.names[1]);
  if (line.options.dryRun)
    return PrintDryRun({planned}, line.options) ? 1 : 0;
  if (planned.dest == "-" && ::isatty(STDOUT_FILENO) == 1) {
    std::fprintf(stderr, "pixadoro-convert: standard output is a terminal: send the picture to a file or a pipe\n");
    return kWrongUsage;
  }
  FileOutcome outcome;
  {
    PrivateWorkFolder work(TemporaryFolderPath(), kRemovedOnStop);
    outcome = ConvertOneFile(line, work.name(), planned);
    RemoveStandardFiles(line, planned, work.name());
  }
  PlannedConversion named{line.names[0] == "-" ? "standard input" : line.names[0],
                          line.names[1] == "-" ? "standard output" : line.names[1], ""};
  if (outcome.written == planned.dest)
    outcome.written = named.dest;
  pictureReport.add(named, outcome);
  if (outcome.status == FileStatus::Converted && line.options.optimal && !line.options.quiet)
    PrintToOutput(outcome.written + "\n");
  PrintOutcomeNotes(named.source, outcome, line.options.quiet);
  return outcome.status == FileStatus::Failed || outcome.sourceRemovalFailed ? 1 : 0;
}

int ConvertMany(const CommandLine &line, PictureReport &pictureReport) {
  const Options &options = line.options;
  std::vector<std::string> sources = line.names;
  std::string whyNot;
  if (!options.filesFrom.empty() && !ReadNameList(options.filesFrom, options.nullSeparated, sources, whyNot)) {
    std::fprintf(stderr, "pixadoro-convert: %s\n", whyNot.c_str());
    return kWrongUsage;
  }
  std::vector<PlannedConversion> plan =
      KeepShard(PlanBatch(options, sources), options.shardIndex, options.shardCount);
  if (options.dryRun)
    return PrintDryRun(plan, options) ? 1 : 0;
  unsigned threads = options.jobs != 0 ? options.jobs : PxCodecUsableCpus();
  BatchReport report(plan, options, ::isatty(STDERR_FILENO) == 1);
  RunBatch(plan, options, threads,
           {[&](size_t index) { report.started(index); },
            [&](size_t index, const FileOutcome &outcome) {
              pictureReport.add(plan[index], outcome);
              report.finished(index, outcome);
            },
            [&] { report.tick(); }});
  report.summarise(Interrupted());
  return report.anyFailed() ? 1 : 0;
}

int Convert(const CommandLine &line) {
  PictureReport pictureReport;
  std::string whyNot;
  // A dry run touches no file, the report's included.
  bool reported = !line.options.reportFile.empty() && !line.options.dryRun;
  if (reported && !pictureReport.open(line.options.reportFile, whyNot)) {
    std::fprintf(stderr, "pixadoro-convert: %s\n", whyNot.c_str());
    return kWrongUsage;
  }
  int status = line.action == CommandLine::ConvertOne ? ConvertOne(line, pictureReport) : ConvertMany(line, pictureReport);
  if (!pictureReport.close(whyNot)) {
    std::fprintf(stderr, "pixadoro-convert: %s\n", whyNot.c_str());
    return 1;
  }
  // A list of the pictures converted that could not be written in full is a failure too.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "pixadoro-convert: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}

} // namespace

int main(int argc, char **argv) {
  CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
  case CommandLine::Help:
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  case CommandLine::Version:
    std::fputs(kVersion, stdout);
    return 0;
  case CommandLine::WrongUsage:
    std::fprintf(stderr, "pixadoro-convert: %s\n%s", line.error.c_str(), kUsage);
    return kWrongUsage;
  case CommandLine::ConvertOne:
  case CommandLine::ConvertMany:
    break;
  }
  CatchInterruptions();
  if (!line.options.dryRun)
    SweepDeadWorkFolders();
  int status = Convert(line);
  EndIfInterrupted();
  return status;
}
