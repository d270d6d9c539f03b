#include "RunConversion.h"

#include "FindOptimalFormat.h"
#include "SourceRemoval.h"

ConversionOutcome RunConversion(const ConversionRequest &request, const std::string &WorkFolder) {
  ConversionOutcome outcome;
  if (request.findOptimal) {
    OptimalFormatResult optimal = FindOptimalFormat(request.Source, request.Dest, WorkFolder, request.existing);
    outcome.converted = optimal.result;
    outcome.written = optimal.FinalName;
  } else {
    outcome.converted = ConvertImageFile(request.Source, request.Dest, WorkFolder, request.existing);
    outcome.written = request.Dest;
  }
  // The source stays when the picture is nowhere else: it was the optimal file itself.
  if (outcome.converted.ok && request.deleteSource)
    outcome.sourceRemoval = DeleteSourceAfterConversion(request.Source, outcome.written);
  return outcome;
}
