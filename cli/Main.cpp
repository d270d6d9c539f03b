// pixadoro-convert: converts pictures from the command line with the window's engine, one at a time or
// a whole batch on every core.
#include "BatchPlan.h"
#include "BatchReport.h"
#include "BatchRunner.h"
#include "CommandLine.h"
#include "FileConversion.h"
#include "Interruption.h"
#include "PrivateWorkFolder.h"
#include "pxcodec.h"

#include <cstdio>
#include <unistd.h>

namespace {

int ConvertOne(const CommandLine &line) {
  PrivateWorkFolder work;
  PlannedConversion planned{line.names[0], line.names[1], ""};
  FileOutcome outcome;
  if (work.name().empty())
    outcome.reason = "cannot make a work folder";
  else
    outcome = ConvertPlannedFile(planned, line.options, work.name());
  if (outcome.status == FileStatus::Converted && line.options.optimal && !line.options.quiet)
    PrintToOutput(outcome.written + "\n");
  PrintOutcomeNotes(planned.source, outcome, line.options.quiet);
  return outcome.status == FileStatus::Failed ? 1 : 0;
}

int ConvertMany(const CommandLine &line) {
  std::vector<PlannedConversion> plan = PlanBatch(line.options, line.names);
  unsigned threads = line.options.jobs != 0 ? line.options.jobs : PxCodecUsableCpus();
  BatchReport report(plan, line.options, ::isatty(STDERR_FILENO) == 1);
  RunBatch(plan, line.options, threads,
           {[&](size_t index) { report.started(index); },
            [&](size_t index, const FileOutcome &outcome) { report.finished(index, outcome); },
            [&] { report.tick(); }});
  report.summarise(Interrupted());
  return report.anyFailed() ? 1 : 0;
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
    return 2;
  case CommandLine::ConvertOne:
  case CommandLine::ConvertMany:
    break;
  }
  CatchInterruptions();
  int status = line.action == CommandLine::ConvertOne ? ConvertOne(line) : ConvertMany(line);
  EndIfInterrupted();
  return status;
}
