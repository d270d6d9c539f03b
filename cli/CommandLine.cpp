#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <utility>

const char *const kUsage = "usage: pixadoro-convert [OPTIONS] SOURCE DEST\n"
                           "       pixadoro-convert [OPTIONS] [--from KIND] - DEST\n"
                           "       pixadoro-convert [OPTIONS] --to KIND SOURCE -\n"
                           "       pixadoro-convert [OPTIONS] --to KIND SOURCE...\n";

const char *const kHelp =
    "Converts pictures between BMP, JPEG, PNG and WMF. The kinds come from the names' extensions:\n"
    ".bmp, .jpg or .jpeg, .png and .wmf.\n"
    "\n"
    "With two names and none of --to, --output-dir and --recursive, the first is converted into the\n"
    "second. Otherwise every name is a source, converted beside itself (or into --output-dir) under its\n"
    "own name with the extension of --to.\n"
    "\n"
    "  -t, --to KIND          convert each source to KIND: bmp, jpg, jpeg, png or wmf, in any case\n"
    "  -o, --output-dir DIR   write the destinations into DIR (made if missing)\n"
    "      --from KIND        the kind of the picture on standard input (SOURCE -), if not found by its\n"
    "                         first bytes\n"
    "      --optimal          write whichever of PNG and JPEG is smaller, and print its name\n"
    "      --delete-source    remove each source once it is converted into another file\n"
    "  -j, --jobs N           use N cores, converting up to N pictures at a time\n"
    "                         (default: every core it may use)\n"
    "  -r, --recursive        convert the pictures in folders given as sources, and in their subfolders\n"
    "  -n, --no-clobber       never replace an existing destination\n"
    "  -f, --force            always replace an existing destination, a BMP one included\n"
    "  -q, --quiet            print only errors\n"
    "      --strip            keep no metadata but the colour profile: no EXIF, XMP or PNG text\n"
    "      --strip-all        keep no metadata at all, the pixels converted into sRGB\n"
    "      --quality N        write JPEGs of quality N, from 1 (smallest) to 100 (best); 90 by default\n"
    "      --png-effort E     compress PNGs fast, normal (the default), best, or at a level from 1 to 12:\n"
    "                         more effort, smaller files, the same pixels\n"
    "      --files-from FILE  convert the sources named in FILE, one a line (- for standard input)\n"
    "  -0, --null             the names in the --files-from file end with NUL, as find -print0 writes\n"
    "      --dry-run          print what would be converted, skipped and deleted, and touch nothing\n"
    "      --shard K/N        convert only the K-th of N parts of the batch (K from 1 to N), split by a\n"
    "                         stable hash of each source's name, for running a batch on many machines\n"
    "      --report FILE      write one JSON line per picture into FILE: source, destination, status,\n"
    "                         reason, bytes and seconds\n"
    "  -h, --help             print this help\n"
    "  -V, --version          print the version\n"
    "\n"
    "SOURCE - reads the picture from standard input, its kind given by --from or found from its first\n"
    "bytes; DEST - writes it to standard output in the kind of --to.\n"
    "\n"
    "A value may also follow its option as --to=png or -tpng; options without values go together (-qf).\n"
    "Every argument after -- is a name, even one that begins with '-'.\n"
    "\n"
    "By default an existing BMP destination is kept and the other kinds are replaced, each only by a\n"
    "complete new file; a picture whose destination is kept is skipped. A batch lists each picture it\n"
    "converts on standard output. Exit status: 0 when every picture was converted or skipped, 1 when any\n"
    "failed, 2 for wrong usage. Ctrl-C lets the pictures under way finish; SIGTERM, SIGHUP or a second Ctrl-C stop at once.\n"
    "Either way the work files are removed and the program ends by the signal.\n";

const char *const kVersion = "pixadoro-convert (Pixadoro) " PIXADORO_VERSION "\n";

namespace {

bool IsKind(const std::string &kind) {
  return kind == "bmp" || kind == "jpg" || kind == "jpeg" || kind == "png" || kind == "wmf";
}

std::string LowerCase(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool ParseNumber(const std::string &text, unsigned lowest, unsigned highest, unsigned &number) {
  const char *end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stop == end && number >= lowest && number <= highest;
}

bool ParseShard(const std::string &text, Options &options) {
  size_t slash = text.find('/');
  return slash != std::string::npos && ParseNumber(text.substr(slash + 1), 1, 1u << 30, options.shardCount) &&
         ParseNumber(text.substr(0, slash), 1, options.shardCount, options.shardIndex);
}

bool ParsePngEffort(const std::string &text, unsigned &effort) {
  static constexpr std::pair<const char *, unsigned> kNamed[] = {{"fast", 1}, {"normal", 0}, {"best", 12}};
  for (auto [name, level] : kNamed)
    if (LowerCase(text) == name) {
      effort = level;
      return true;
    }
  return ParseNumber(text, 1, 12, effort);
}

bool SetClobber(Options &options, Clobber clobber) {
  if (options.clobber != Clobber::LikeTheWindow && options.clobber != clobber)
    return false;
  options.clobber = clobber;
  return true;
}

// --strip-all takes in --strip.
bool Strip(Options &options, Stripping strip) {
  options.strip = std::max(options.strip, strip);
  return true;
}

// One option: its names, and what it does with its value (empty for an option without one). Returns
// false when the value is wrong, and the error is then the option's `needs`.
struct OptionRule {
  const char *longName;
  char shortName; // '\0' for none
  bool takesValue;
  const char *needs;
  bool (*apply)(CommandLine &line, const std::string &value);
};

const OptionRule kOptionRules[] = {
    {"to", 't', true, "--to needs one of bmp, jpg, jpeg, png, wmf",
     [](CommandLine &line, const std::string &kind) {
       line.options.to = LowerCase(kind);
       return IsKind(line.options.to);
     }},
    {"from", '\0', true, "--from needs one of bmp, jpg, jpeg, png, wmf",
     [](CommandLine &line, const std::string &kind) {
       line.options.from = LowerCase(kind);
       return IsKind(line.options.from);
     }},
    {"output-dir", 'o', true, "--output-dir needs a folder",
     [](CommandLine &line, const std::string &folder) {
       line.options.outputDir = folder;
       return !folder.empty();
     }},
    {"jobs", 'j', true, "--jobs needs a number from 1 to 1024",
     [](CommandLine &line, const std::string &jobs) { return ParseNumber(jobs, 1, 1024, line.options.jobs); }},
    {"optimal", '\0', false, "", [](CommandLine &line, const std::string &) { return line.options.optimal = true; }},
    {"delete-source", '\0', false, "",
     [](CommandLine &line, const std::string &) { return line.options.deleteSource = true; }},
    {"recursive", 'r', false, "", [](CommandLine &line, const std::string &) { return line.options.recursive = true; }},
    {"no-clobber", 'n', false, "--force and --no-clobber exclude each other",
     [](CommandLine &line, const std::string &) { return SetClobber(line.options, Clobber::Never); }},
    {"force", 'f', false, "--force and --no-clobber exclude each other",
     [](CommandLine &line, const std::string &) { return SetClobber(line.options, Clobber::Always); }},
    {"quiet", 'q', false, "", [](CommandLine &line, const std::string &) { return line.options.quiet = true; }},
    {"strip", '\0', false, "",
     [](CommandLine &line, const std::string &) { return Strip(line.options, Stripping::AllButProfile); }},
    {"strip-all", '\0', false, "", [](CommandLine &line, const std::string &) { return Strip(line.options, Stripping::All); }},
    {"quality", '\0', true, "--quality needs a number from 1 to 100",
     [](CommandLine &line, const std::string &quality) {
       unsigned number = 0;
       bool valid = ParseNumber(quality, 1, 100, number);
       line.options.quality = static_cast<int>(number);
       return valid;
     }},
    {"png-effort", '\0', true, "--png-effort needs fast, normal, best or a number from 1 to 12",
     [](CommandLine &line, const std::string &effort) { return ParsePngEffort(effort, line.options.pngEffort); }},
    {"files-from", '\0', true, "--files-from needs a file, or - for standard input",
     [](CommandLine &line, const std::string &file) {
       line.options.filesFrom = file;
       return !file.empty();
     }},
    {"null", '0', false, "", [](CommandLine &line, const std::string &) { return line.options.nullSeparated = true; }},
    {"dry-run", '\0', false, "", [](CommandLine &line, const std::string &) { return line.options.dryRun = true; }},
    {"shard", '\0', true, "--shard needs K/N, a part K from 1 to N",
     [](CommandLine &line, const std::string &shard) { return ParseShard(shard, line.options); }},
    {"report", '\0', true, "--report needs a file",
     [](CommandLine &line, const std::string &file) {
       line.options.reportFile = file;
       return !file.empty();
     }},
    {"help", 'h', false, "",
     [](CommandLine &line, const std::string &) {
       line.action = CommandLine::Help;
       return true;
     }},
    {"version", 'V', false, "",
     [](CommandLine &line, const std::string &) {
       line.action = CommandLine::Version;
       return true;
     }},
};

const OptionRule *LongRule(const std::string &name) {
  for (const OptionRule &rule : kOptionRules)
    if (name == rule.longName)
      return &rule;
  return nullptr;
}

const OptionRule *ShortRule(char name) {
  for (const OptionRule &rule : kOptionRules)
    if (rule.shortName != '\0' && name == rule.shortName)
      return &rule;
  return nullptr;
}

CommandLine Wrong(std::string error) {
  CommandLine line;
  line.error = std::move(error);
  return line;
}

// Reads the options and names as GNU programs do: "--name value", "--name=value", "-x value", "-xvalue",
// flags "-qf" together, and "--" before names that begin with '-'. Stops at --help or --version.
CommandLine ReadArguments(const std::vector<std::string> &arguments) {
  CommandLine line;
  bool namesOnly = false;
  for (size_t i = 0; i < arguments.size() && line.action == CommandLine::WrongUsage; ++i) {
    const std::string &argument = arguments[i];
    if (namesOnly || argument.size() < 2 || argument[0] != '-') {
      line.names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      namesOnly = true;
      continue;
    }
    // The value after the option's name within the same argument, else the next argument.
    auto apply = [&](const OptionRule &rule, const std::string *attached) {
      std::string value;
      if (rule.takesValue) {
        if (attached == nullptr && i + 1 >= arguments.size())
          return false;
        value = attached != nullptr ? *attached : arguments[++i];
      }
      return rule.apply(line, value);
    };
    if (argument[1] == '-') {
      size_t equals = argument.find('=');
      const OptionRule *rule = LongRule(argument.substr(2, equals - 2));
      if (rule == nullptr)
        return Wrong("unknown option " + argument.substr(0, equals));
      if (equals != std::string::npos && !rule->takesValue)
        return Wrong(argument.substr(0, equals) + " takes no value");
      std::string attached = equals == std::string::npos ? "" : argument.substr(equals + 1);
      if (!apply(*rule, equals == std::string::npos ? nullptr : &attached))
        return Wrong(rule->needs);
      continue;
    }
    for (size_t at = 1; at < argument.size(); ++at) {
      const OptionRule *rule = ShortRule(argument[at]);
      if (rule == nullptr)
        return Wrong(std::string("unknown option -") + argument[at]);
      std::string attached = argument.substr(at + 1);
      if (!apply(*rule, rule->takesValue && !attached.empty() ? &attached : nullptr))
        return Wrong(rule->needs);
      if (rule->takesValue)
        break;
    }
  }
  return line;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string> &arguments) {
  CommandLine line = ReadArguments(arguments);
  if (!line.error.empty() || line.action != CommandLine::WrongUsage)
    return line;
  const Options &options = line.options;
  if (options.optimal && !options.to.empty())
    return Wrong("--optimal chooses the kind itself and takes no --to");
  if (options.nullSeparated && options.filesFrom.empty())
    return Wrong("--null goes with --files-from");
  bool listed = !options.filesFrom.empty();
  bool batchOnly = !options.outputDir.empty() || options.recursive || listed || options.shardCount > 1;
  bool toOutput = line.names.size() == 2 && line.names[1] == "-" && !batchOnly;
  bool fromInput = line.names.size() == 2 && line.names[0] == "-" && (options.to.empty() || toOutput) && !batchOnly;
  if (toOutput && options.to.empty())
    return Wrong("- as DEST writes to standard output and needs --to KIND");
  if (toOutput && options.optimal)
    return Wrong("--optimal names the file it writes and cannot write to standard output");
  if (fromInput && options.deleteSource)
    return Wrong("--delete-source has no source file to remove when SOURCE is -");
  if (!options.from.empty() && !fromInput)
    return Wrong("--from gives the kind of - as SOURCE, in the form SOURCE DEST");
  bool many = !toOutput && (!options.to.empty() || batchOnly || line.names.size() != 2);
  if (many && std::find(line.names.begin(), line.names.end(), "-") != line.names.end())
    return Wrong("- stands for standard input or output only in the form SOURCE DEST");
  if (many && options.to.empty() && !options.optimal)
    return Wrong(line.names.size() == 2 ? "--to is needed with --output-dir, --recursive, --files-from or --shard"
                                        : "give a SOURCE and a DEST, or --to KIND with the sources");
  if (line.names.empty() && !listed)
    return Wrong("no source given");
  line.action = many ? CommandLine::ConvertMany : CommandLine::ConvertOne;
  return line;
}
