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
#include "pxcodec.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kWrongUsage = 2;

int ConvertOne(const CommandLine &line, PictureReport &pictureReport) {
  PlannedConversion planned{line.names[0], line.names[1], ""};
  if (line.options.dryRun)
    return PrintDryRun({planned}, line.options) ? 1 : 0;
  PrivateWorkFolder work(TemporaryFolderPath(), kRemovedOnStop);
  FileOutcome outcome;
  if (work.name().empty())
    outcome.reason = "cannot make a work folder";
  else
    outcome = ConvertPlannedFile(planned, line.options, work.name());
  pictureReport.add(planned, outcome);
  if (outcome.status == FileStatus::Converted && line.options.optimal && !line.options.quiet)
    PrintToOutput(outcome.written + "\n");
  PrintOutcomeNotes(planned.source, outcome, line.options.quiet);
  return outcome.status == FileStatus::Failed ? 1 : 0;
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
  if (!line.options.reportFile.empty() && !pictureReport.open(line.options.reportFile, whyNot)) {
    std::fprintf(stderr, "pixadoro-convert: %s\n", whyNot.c_str());
    return kWrongUsage;
  }
  int status = line.action == CommandLine::ConvertOne ? ConvertOne(line, pictureReport) : ConvertMany(line, pictureReport);
  if (!pictureReport.close(whyNot)) {
    std::fprintf(stderr, "pixadoro-convert: %s\n", whyNot.c_str());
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
