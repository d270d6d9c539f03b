#include "BatchPlan.h"

#include "FileNames.h"
#include "FileSystem.h"
#include "ImageKind.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

struct FoundSource {
  std::string name;
  std::string placeBelowOutput; // the name under --output-dir
  std::string refusal;
};

// The pictures inside a folder, sorted, each placed below the output folder by its path relative to the
// folder, under top when it is not empty. The output folder is not entered when it lies inside, so a
// second run does not convert what the first one wrote.
std::vector<FoundSource> PicturesIn(const std::string &folder, const fs::path &top, const std::string &outputDir) {
  std::vector<FoundSource> found;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
  if (error)
    return {{folder, "", "cannot read the folder: " + error.message()}};
  for (; walk != fs::end(walk) && !error; walk.increment(error)) {
    const fs::directory_entry &entry = *walk;
    std::string name = entry.path().string();
    std::error_code ignored;
    if (entry.is_directory(ignored)) {
      if (!outputDir.empty() && fs::equivalent(entry.path(), outputDir, ignored))
        walk.disable_recursion_pending();
    } else if (entry.is_regular_file(ignored) && GetImageKind(name) != ikUnknown) {
      found.push_back({name, (top / entry.path().lexically_relative(folder)).string(), ""});
    }
  }
  if (error)
    found.push_back({folder, "", "cannot read all of the folder: " + error.message()});
  std::sort(found.begin(), found.end(), [](const FoundSource &a, const FoundSource &b) { return a.name < b.name; });
  return found;
}

// The last part of a folder's name, however it is spelt ("photos/", "./photos", ".").
fs::path FolderName(const std::string &folder) {
  std::error_code error;
  fs::path normal = fs::absolute(folder, error).lexically_normal();
  return normal.has_filename() ? normal.filename() : normal.parent_path().filename();
}

std::vector<FoundSource> ExpandSources(const Options &options, const std::vector<std::string> &sources) {
  // Pictures from several folders keep their folder's name as the top level below --output-dir.
  size_t folders = 0;
  for (const std::string &source : sources) {
    std::error_code error;
    folders += fs::is_directory(source, error) ? 1 : 0;
  }
  std::vector<FoundSource> expanded;
  for (const std::string &source : sources) {
    std::error_code error;
    if (!fs::is_directory(source, error)) {
      expanded.push_back({source, fs::path(source).filename().string(), ""});
    } else if (!options.recursive) {
      expanded.push_back({source, "", "it is a folder (give --recursive to convert what it holds)"});
    } else {
      std::vector<FoundSource> inside = PicturesIn(source, folders > 1 ? FolderName(source) : fs::path(), options.outputDir);
      expanded.insert(expanded.end(), inside.begin(), inside.end());
    }
  }
  return expanded;
}

std::string DestinationOf(const Options &options, const FoundSource &source) {
  std::string base = options.outputDir.empty() ? source.name : (fs::path(options.outputDir) / source.placeBelowOutput).string();
  return ChangeFileExt(base, options.to.empty() ? std::string() : "." + options.to);
}

// Names compared as the files they will be; a destination that does not exist yet compares by its
// normalised absolute name.
std::string Identity(const std::string &name) {
  std::error_code error;
  fs::path absolute = fs::weakly_canonical(fs::absolute(name, error), error);
  return absolute.lexically_normal().string();
}

// The name of a file the conversion may write that is another source of the batch; empty when none is.
std::string OtherSourceWritten(const Options &options, const PlannedConversion &conversion,
                               const std::set<std::string> &sourceFiles) {
  std::vector<std::string> written{conversion.dest};
  if (options.optimal)
    written = {ChangeFileExt(conversion.dest, ".png"), ChangeFileExt(conversion.dest, ".jpg")};
  std::string own = Identity(conversion.source);
  for (const std::string &name : written)
    if (std::string file = Identity(name); file != own && sourceFiles.count(file) != 0)
      return name;
  return "";
}

} // namespace

std::vector<PlannedConversion> PlanBatch(const Options &options, const std::vector<std::string> &sources) {
  std::vector<FoundSource> found = ExpandSources(options, sources);
  std::set<std::string> sourceFiles;
  for (const FoundSource &source : found)
    sourceFiles.insert(Identity(source.name));
  std::vector<PlannedConversion> plan;
  std::set<std::string> taken;
  for (const FoundSource &source : found) {
    PlannedConversion conversion{source.name, source.refusal.empty() ? DestinationOf(options, source) : "", source.refusal};
    if (conversion.refusal.empty()) {
      if (std::string other = OtherSourceWritten(options, conversion, sourceFiles); !other.empty())
        conversion.skip = "its destination " + other + " is another source of this batch";
      // With --optimal the extension is still to be chosen, so the base is what must be unique.
      else if (!taken.insert(Identity(conversion.dest)).second)
        conversion.refusal = "another source of this batch has the same destination " + conversion.dest;
    }
    plan.push_back(std::move(conversion));
  }
  return plan;
}

PlannedConversion PlanTwoNames(const Options &options, const std::string &source, const std::string &dest) {
  PlannedConversion planned{source, dest, ""};
  // Only the window's rule replaces a destination, and only one of another kind than BMP.
  if (options.clobber != Clobber::LikeTheWindow || (!options.deleteSource && !options.optimal))
    return planned;
  std::vector<std::string> replaced{dest};
  if (options.optimal)
    replaced = {ChangeFileExt(dest, ".png"), ChangeFileExt(dest, ".jpg")};
  for (const std::string &name : replaced)
    if (IsRegularFile(name) && GetImageKind(name) != ikBMP && !IsSameFile(name, source)) {
      planned.refusal = name + " exists; to convert several pictures use " + (options.optimal ? "--output-dir DIR" : "--to KIND");
      break;
    }
  return planned;
}
