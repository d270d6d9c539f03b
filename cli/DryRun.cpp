#include "DryRun.h"

#include "BatchReport.h"
#include "FileConversion.h"
#include "FileNames.h"
#include "FileSystem.h"

bool PrintDryRun(const std::vector<PlannedConversion> &plan, const Options &options) {
  size_t converted = 0, skipped = 0, failed = 0;
  for (const PlannedConversion &planned : plan) {
    FileOutcome outcome;
    outcome.reason = planned.refusal.empty() ? WhyDestinationIsKept(planned, options) : planned.refusal;
    if (!planned.refusal.empty()) {
      ++failed;
      PrintOutcomeNotes(planned.source, outcome, options.quiet);
      continue;
    }
    if (!outcome.reason.empty()) {
      ++skipped;
      PrintToOutput("skip " + planned.source + ": " + outcome.reason + "\n");
      continue;
    }
    ++converted;
    std::string dest = options.optimal ? ChangeFileExt(planned.dest, ".png") + " or .jpg" : planned.dest;
    PrintToOutput("convert " + planned.source + " -> " + dest + "\n");
    // The optimal search keeps a source that already is its own optimal file.
    bool mayBeItself = options.optimal ? IsSameFile(planned.source, ChangeFileExt(planned.dest, ".png")) ||
                                             IsSameFile(planned.source, ChangeFileExt(planned.dest, ".jpg"))
                                       : IsSameFile(planned.source, planned.dest);
    if (options.deleteSource && !mayBeItself)
      PrintToOutput("delete " + planned.source + "\n");
  }
  if (!options.quiet)
    std::fprintf(stderr, "dry run: %zu to convert, %zu to skip, %zu failed\n", converted, skipped, failed);
  return failed > 0;
}
