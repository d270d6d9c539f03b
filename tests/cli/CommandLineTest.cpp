#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
  std::vector<std::string> arguments;
  CommandLine::Action action;
  const char *errorPart = "";
};

void PrintTo(const ParseCase &c, std::ostream *out) {
  for (const std::string &argument : c.arguments)
    *out << argument << ' ';
}

class CommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTest, ArgumentsChooseTheActionOrExplainWhatIsWrong) {
  CommandLine line = ParseCommandLine(GetParam().arguments);
  EXPECT_EQ(line.action, GetParam().action) << line.error;
  EXPECT_NE(line.error.find(GetParam().errorPart), std::string::npos) << line.error;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        ParseCase{{"a.png", "b.jpg"}, CommandLine::ConvertOne},
        ParseCase{{"--optimal", "a.png", "b.bmp"}, CommandLine::ConvertOne},
        ParseCase{{"--help"}, CommandLine::Help}, ParseCase{{"a.png", "--help"}, CommandLine::Help},
        ParseCase{{"--to", "png", "a.bmp"}, CommandLine::ConvertMany},
        ParseCase{{"--to", "jpeg", "a.bmp", "b.bmp", "c.bmp"}, CommandLine::ConvertMany},
        ParseCase{{"--optimal", "a.bmp", "b.bmp", "c.bmp"}, CommandLine::ConvertMany},
        ParseCase{{"--optimal", "--recursive", "pictures"}, CommandLine::ConvertMany},
        ParseCase{{"--to", "wmf", "--output-dir", "out", "--jobs", "3", "--recursive", "--quiet",
                   "--delete-source", "--force", "pictures"},
                  CommandLine::ConvertMany},
        ParseCase{{"--to", "png", "--", "--strange-name.bmp"}, CommandLine::ConvertMany},
        ParseCase{{}, CommandLine::WrongUsage, "SOURCE"},
        ParseCase{{"a.png"}, CommandLine::WrongUsage, "--to"},
        ParseCase{{"a.png", "b.png", "c.png"}, CommandLine::WrongUsage, "--to"},
        ParseCase{{"--output-dir", "out", "a.png", "b.png"}, CommandLine::WrongUsage, "--to"},
        ParseCase{{"--to", "gif", "a.png"}, CommandLine::WrongUsage, "bmp, jpg"},
        ParseCase{{"--to"}, CommandLine::WrongUsage, "--to"},
        ParseCase{{"--to", "png"}, CommandLine::WrongUsage, "no source"},
        ParseCase{{"--jobs", "0", "--to", "png", "a.bmp"}, CommandLine::WrongUsage, "--jobs"},
        ParseCase{{"--jobs", "2x", "--to", "png", "a.bmp"}, CommandLine::WrongUsage, "--jobs"},
        ParseCase{{"--optimal", "--to", "png", "a.bmp"}, CommandLine::WrongUsage, "--optimal"},
        ParseCase{{"--force", "--no-clobber", "a.png", "b.bmp"}, CommandLine::WrongUsage, "exclude"},
        ParseCase{{"--colour", "a.png", "b.bmp"}, CommandLine::WrongUsage, "unknown option --colour"},
        ParseCase{{"-h"}, CommandLine::Help}, ParseCase{{"-V"}, CommandLine::Version},
        ParseCase{{"--version", "a.png"}, CommandLine::Version},
        ParseCase{{"-t", "PNG", "a.bmp"}, CommandLine::ConvertMany},
        ParseCase{{"--", "-a.png", "-b.bmp"}, CommandLine::ConvertOne},
        ParseCase{{"-x", "a.png", "b.bmp"}, CommandLine::WrongUsage, "unknown option -x"},
        ParseCase{{"--to=", "a.png"}, CommandLine::WrongUsage, "--to needs"},
        ParseCase{{"--output-dir=", "--to", "png", "a.png"}, CommandLine::WrongUsage, "--output-dir needs"},
        ParseCase{{"--quiet=yes", "a.png", "b.bmp"}, CommandLine::WrongUsage, "--quiet takes no value"},
        ParseCase{{"a.png", "-t"}, CommandLine::WrongUsage, "--to needs"},
        ParseCase{{"-fn", "a.png", "b.bmp"}, CommandLine::WrongUsage, "exclude"},
        ParseCase{{"-j", "1025", "-tpng", "a.png"}, CommandLine::WrongUsage, "--jobs"},
        ParseCase{{"--optimal", "--files-from", "list"}, CommandLine::ConvertMany},
        ParseCase{{"--files-from", "list", "a.png", "b.bmp"}, CommandLine::WrongUsage, "--to is needed"},
        ParseCase{{"-0", "-t", "png", "a.png"}, CommandLine::WrongUsage, "--null goes with --files-from"},
        ParseCase{{"--shard", "2/3", "--to", "png", "a.png"}, CommandLine::ConvertMany},
        ParseCase{{"--shard", "2/3", "a.png", "b.bmp"}, CommandLine::WrongUsage, "--to is needed"},
        ParseCase{{"--shard", "0/3", "-t", "png", "a.png"}, CommandLine::WrongUsage, "K from 1 to N"},
        ParseCase{{"--shard", "4/3", "-t", "png", "a.png"}, CommandLine::WrongUsage, "--shard"},
        ParseCase{{"--shard=3", "-t", "png", "a.png"}, CommandLine::WrongUsage, "--shard"},
        ParseCase{{"--shard", "1/0", "-t", "png", "a.png"}, CommandLine::WrongUsage, "--shard"},
        ParseCase{{"--dry-run", "--report", "r.jsonl", "a.png", "b.bmp"}, CommandLine::ConvertOne},
        ParseCase{{"--report=", "a.png", "b.bmp"}, CommandLine::WrongUsage, "--report needs"},
        ParseCase{{"-", "b.png"}, CommandLine::ConvertOne}, ParseCase{{"--from", "JPG", "-", "b.png"}, CommandLine::ConvertOne},
        ParseCase{{"-t", "png", "a.jpg", "-"}, CommandLine::ConvertOne},
        ParseCase{{"-t", "png", "--from", "bmp", "-", "-"}, CommandLine::ConvertOne},
        ParseCase{{"a.jpg", "-"}, CommandLine::WrongUsage, "needs --to KIND"},
        ParseCase{{"--optimal", "a.jpg", "-"}, CommandLine::WrongUsage, "standard output"},
        ParseCase{{"--delete-source", "-", "b.png"}, CommandLine::WrongUsage, "no source file"},
        ParseCase{{"--from", "jpg", "a.jpg", "b.png"}, CommandLine::WrongUsage, "--from gives the kind of -"},
        ParseCase{{"--from", "gif", "-", "b.png"}, CommandLine::WrongUsage, "--from needs"},
        ParseCase{{"-t", "png", "-", "b.jpg"}, CommandLine::WrongUsage, "only in the form SOURCE DEST"},
        ParseCase{{"-t", "png", "-r", "a", "-"}, CommandLine::WrongUsage, "only in the form SOURCE DEST"},
        ParseCase{{"-t", "png", "-r", "--", "-"}, CommandLine::WrongUsage, "only in the form SOURCE DEST"},
        ParseCase{{"--quality", "75", "--png-effort", "best", "a.bmp", "b.png"}, CommandLine::ConvertOne},
        ParseCase{{"--quality=0", "a.bmp", "b.jpg"}, CommandLine::WrongUsage, "--quality needs a number from 1 to 100"},
        ParseCase{{"--quality", "101", "a.bmp", "b.jpg"}, CommandLine::WrongUsage, "--quality"},
        ParseCase{{"--png-effort", "13", "a.bmp", "b.png"}, CommandLine::WrongUsage, "--png-effort needs"},
        ParseCase{{"--png-effort", "slow", "a.bmp", "b.png"}, CommandLine::WrongUsage, "--png-effort needs"}));

TEST(CommandLineOptionsTest, EncoderSettingsAreReadByNameOrNumber) {
  struct Case {
    std::string effort;
    unsigned level;
  };
  for (Case c : {Case{"fast", 1}, Case{"Normal", 0}, Case{"best", 12}, Case{"5", 5}, Case{"12", 12}}) {
    CommandLine line = ParseCommandLine({"--png-effort=" + c.effort, "--quality", "42", "a.bmp", "b.png"});
    EXPECT_EQ(line.options.pngEffort, c.level) << c.effort;
    EXPECT_EQ(line.options.quality, 42);
  }
  EXPECT_EQ(ParseCommandLine({"a.bmp", "b.png"}).options.quality, 90);
}

// What the parser made of a command line, to compare spellings that must mean the same.
std::string Meaning(const CommandLine &line) {
  const Options &o = line.options;
  std::string meaning = std::to_string(line.action) + " " + line.error + " to=" + o.to + " dir=" + o.outputDir +
                        " jobs=" + std::to_string(o.jobs) + " clobber=" + std::to_string(static_cast<int>(o.clobber)) +
                        " flags=" + std::to_string(o.optimal) + std::to_string(o.deleteSource) +
                        std::to_string(o.recursive) + std::to_string(o.quiet) + " names:";
  for (const std::string &name : line.names)
    meaning += " [" + name + "]";
  return meaning;
}

struct SpellingCase {
  std::vector<std::string> usual;
  std::vector<std::vector<std::string>> others;
};

class CommandLineSpellingTest : public testing::TestWithParam<SpellingCase> {};

TEST_P(CommandLineSpellingTest, ShortOptionsAttachedValuesAndAnyCaseMeanTheSame) {
  std::string expected = Meaning(ParseCommandLine(GetParam().usual));
  for (const std::vector<std::string> &other : GetParam().others)
    EXPECT_EQ(Meaning(ParseCommandLine(other)), expected) << testing::PrintToString(other);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, CommandLineSpellingTest,
    testing::Values(
        SpellingCase{{"--to", "png", "a.bmp"},
                     {{"--to=png", "a.bmp"}, {"-t", "png", "a.bmp"}, {"-tpng", "a.bmp"}, {"--to", "PNG", "a.bmp"},
                      {"a.bmp", "-t", "Png"}}},
        SpellingCase{{"--to", "jpg", "--output-dir", "out", "--jobs", "4", "--recursive", "in"},
                     {{"-tjpg", "-o", "out", "-j4", "-r", "in"}, {"--output-dir=out", "--jobs=4", "-rtJPG", "in"}}},
        SpellingCase{{"--quiet", "--force", "a.png", "b.bmp"}, {{"-q", "-f", "a.png", "b.bmp"}, {"-qf", "a.png", "b.bmp"}}},
        SpellingCase{{"--no-clobber", "--to", "bmp", "x.png"}, {{"-n", "-t", "bmp", "x.png"}, {"-nt", "bmp", "x.png"}}},
        // Values that look like options are still values; after -- everything is a name.
        SpellingCase{{"--to", "png", "--output-dir", "-out", "--", "-a.bmp", "--quiet"},
                     {{"-tpng", "-o-out", "--", "-a.bmp", "--quiet"}, {"--output-dir=-out", "-t", "png", "--", "-a.bmp", "--quiet"}}}));

TEST(CommandLineOptionsTest, ValuesAreKept) {
  CommandLine line = ParseCommandLine({"--to", "jpeg", "--output-dir", "out", "--jobs", "7", "--no-clobber", "a.bmp"});
  ASSERT_EQ(line.action, CommandLine::ConvertMany);
  EXPECT_EQ(line.options.to, "jpeg");
  EXPECT_EQ(line.options.outputDir, "out");
  EXPECT_EQ(line.options.jobs, 7u);
  EXPECT_EQ(line.options.clobber, Clobber::Never);
  EXPECT_EQ(line.names, std::vector<std::string>{"a.bmp"});
}

} // namespace
