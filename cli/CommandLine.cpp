#include "CommandLine.h"

#include <charconv>

const char *const kUsage = "usage: pixadoro-convert [OPTIONS] SOURCE DEST\n"
                           "       pixadoro-convert [OPTIONS] --to KIND SOURCE...\n";

const char *const kHelp =
    "Converts pictures between BMP, JPEG, PNG and WMF. The kinds come from the names' extensions:\n"
    ".bmp, .jpg or .jpeg, .png and .wmf.\n"
    "\n"
    "With two names and none of --to, --output-dir and --recursive, the first is converted into the\n"
    "second. Otherwise every name is a source, converted beside itself (or into --output-dir) under its\n"
    "own name with the extension of --to.\n"
    "\n"
    "  --to KIND          convert each source to KIND: bmp, jpg, jpeg, png or wmf\n"
    "  --output-dir DIR   write the destinations into DIR (made if missing)\n"
    "  --optimal          write whichever of PNG and JPEG is smaller, and print its name\n"
    "  --delete-source    remove each source once it is converted into another file\n"
    "  --jobs N           use N cores, converting up to N pictures at a time (default: every core it may use)\n"
    "  --recursive        convert the pictures in folders given as sources, and in their subfolders\n"
    "  --no-clobber       never replace an existing destination\n"
    "  --force            always replace an existing destination, a BMP one included\n"
    "  --quiet            print only errors\n"
    "  --help             print this help\n"
    "\n"
    "By default an existing BMP destination is kept and the other kinds are replaced, each only by a\n"
    "complete new file. Exit status: 0 when every picture was converted, 1 when any failed, 2 for wrong\n"
    "usage. Ctrl-C lets the pictures under way finish; SIGTERM, SIGHUP or a second Ctrl-C stop at once.\n"
    "Either way the work files are removed and the program ends by the signal.\n";

namespace {

bool IsKind(const std::string &kind) {
  return kind == "bmp" || kind == "jpg" || kind == "jpeg" || kind == "png" || kind == "wmf";
}

bool ParseJobs(const std::string &text, unsigned &jobs) {
  const char *end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, jobs);
  return error == std::errc() && stop == end && jobs >= 1 && jobs <= 1024;
}

CommandLine Wrong(std::string error) {
  CommandLine line;
  line.error = std::move(error);
  return line;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string> &arguments) {
  CommandLine line;
  Options &options = line.options;
  bool namesOnly = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string &argument = arguments[i];
    if (namesOnly || argument.empty() || argument[0] != '-' || argument == "-") {
      line.names.push_back(argument);
      continue;
    }
    auto value = [&](std::string &into) {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty())
        return false;
      into = arguments[++i];
      return true;
    };
    std::string jobs;
    if (argument == "--") {
      namesOnly = true;
    } else if (argument == "--help") {
      line.action = CommandLine::Help;
      return line;
    } else if (argument == "--to") {
      if (!value(options.to) || !IsKind(options.to))
        return Wrong("--to needs one of bmp, jpg, jpeg, png, wmf");
    } else if (argument == "--output-dir") {
      if (!value(options.outputDir))
        return Wrong("--output-dir needs a folder");
    } else if (argument == "--jobs") {
      if (!value(jobs) || !ParseJobs(jobs, options.jobs))
        return Wrong("--jobs needs a number from 1 to 1024");
    } else if (argument == "--optimal") {
      options.optimal = true;
    } else if (argument == "--delete-source") {
      options.deleteSource = true;
    } else if (argument == "--recursive") {
      options.recursive = true;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--no-clobber" || argument == "--force") {
      Clobber clobber = argument == "--force" ? Clobber::Always : Clobber::Never;
      if (options.clobber != Clobber::LikeTheWindow && options.clobber != clobber)
        return Wrong("--force and --no-clobber exclude each other");
      options.clobber = clobber;
    } else {
      return Wrong("unknown option " + argument);
    }
  }
  if (options.optimal && !options.to.empty())
    return Wrong("--optimal chooses the kind itself and takes no --to");
  bool many = !options.to.empty() || !options.outputDir.empty() || options.recursive || line.names.size() != 2;
  if (many && options.to.empty() && !options.optimal)
    return Wrong(line.names.size() == 2 ? "--to is needed with --output-dir or --recursive"
                                        : "give a SOURCE and a DEST, or --to KIND with the sources");
  if (line.names.empty())
    return Wrong("no source given");
  line.action = many ? CommandLine::ConvertMany : CommandLine::ConvertOne;
  return line;
}
