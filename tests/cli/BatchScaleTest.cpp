// pixadoro-convert fed by other programs and run in parts by a job engine.
#include "Process.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

namespace fs = std::filesystem;

namespace {

class BatchScaleTest : public testing::Test {
protected:
  ProcessResult convert(const std::vector<std::string> &arguments, ProcessSetting setting = {}) {
    return RunProcess(PIXADORO_CONVERT, arguments, {"TMPDIR=" + temporary.name()}, setting);
  }

  void writeBitmap(const std::string &name) {
    fs::create_directories(fs::path(name).parent_path());
    WriteFile(name, ReadFile(TestDataFolder() + "cli/tiny.bmp"));
  }

  // The files below a folder, by their names relative to it.
  std::vector<std::string> filesBelow(const std::string &top) {
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(top))
      if (entry.is_regular_file())
        names.push_back(entry.path().lexically_relative(top).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TemporaryFolder folder;
  TemporaryFolder temporary;
};

TEST_F(BatchScaleTest, ListedNamesKeepSpacesNewlinesAndLeadingDashes) {
  for (const char *name : {"in/two words.bmp", "in/-dash.bmp", "in/--to.bmp", "in/new\nline.bmp", "in/ends .bmp"})
    writeBitmap(folder / name);
  WriteFile(folder / "lines.txt", "in/two words.bmp\n-dash.bmp\n\nin/--to.bmp\nin/ends .bmp");
  WriteFile(folder / "nul.txt", std::string("in/new\nline.bmp\0in/-dash.bmp\0", 30));
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    std::vector<std::string> converted;
  };
  for (const Case &c : {Case{{"--files-from", "lines.txt"}, "", {"--to.png", "ends .png", "two words.png"}},
                        Case{{"--files-from=-"}, "lines.txt", {"--to.png", "ends .png", "two words.png"}},
                        Case{{"-0", "--files-from", "nul.txt"}, "", {"-dash.png", "new\nline.png"}},
                        Case{{"--null", "--files-from", "-", "in/ends .bmp"}, "nul.txt", {"-dash.png", "ends .png", "new\nline.png"}}}) {
    fs::remove_all(folder / "out");
    std::vector<std::string> arguments{"-t", "png", "-o", "out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Names relative to the current folder, as find prints them from there.
    ProcessSetting setting;
    setting.currentFolder = folder.name();
    setting.inputFile = c.input.empty() ? "" : folder / c.input;
    ProcessResult result = convert(arguments, setting);
    // "-dash.bmp" is listed without its folder: it is missing, and only that fails.
    EXPECT_EQ(result.status, c.arguments[0] == "--files-from" || c.arguments[0] == "--files-from=-" ? 1 : 0) << result.err;
    EXPECT_EQ(filesBelow(folder / "out"), c.converted) << testing::PrintToString(c.arguments) << result.err;
  }
  ProcessResult missing = convert({"-t", "png", "--files-from", folder / "nowhere.txt"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot open " + folder / "nowhere.txt"), std::string::npos) << missing.err;
}

TEST_F(BatchScaleTest, DryRunPrintsWhatWouldHappenAndTouchesNothing) {
  writeBitmap(folder / "in/a.bmp");
  writeBitmap(folder / "in/b.bmp");
  writeBitmap(folder / "out/b.bmp");
  std::vector<std::string> before = filesBelow(folder.name());
  ProcessResult run = convert({"--dry-run", "--delete-source", "--report", folder / "report.jsonl", "-r", "-t", "bmp", "-o",
                               folder / "out", folder / "in", folder / "missing.bmp"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "convert " + folder / "in/a.bmp -> " + folder / "out/a.bmp\n" + "delete " + folder / "in/a.bmp\n" +
                         "skip " + folder / "in/b.bmp: " + folder / "out/b.bmp exists\n" + "convert " +
                         folder / "missing.bmp -> " + folder / "out/missing.bmp\ndelete " + folder / "missing.bmp\n");
  EXPECT_EQ(filesBelow(folder.name()), before);
  EXPECT_TRUE(fs::is_empty(temporary.name()));

  ProcessResult single = convert({"--dry-run", folder / "in/a.bmp", folder / "in/a.bmp"});
  EXPECT_EQ(single.out, "skip " + folder / "in/a.bmp: " + folder / "in/a.bmp exists\n");
}

TEST_F(BatchScaleTest, PicturesComeFromStandardInputAndGoToStandardOutput) {
  std::string photo = TestDataFolder() + "jpeg/hopper.jpg";
  ASSERT_EQ(convert({photo, folder / "direct.png"}).status, 0);
  std::string png = ReadFile(folder / "direct.png");

  ProcessSetting fromPhoto;
  fromPhoto.inputFile = photo;
  ProcessResult piped = convert({"-", folder / "piped.png"}, fromPhoto);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(ReadFile(folder / "piped.png"), png);
  ProcessResult written = convert({"-t", "PNG", photo, "-"});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, png);
  ProcessResult through = convert({"--from", "jpeg", "--to", "png", "-", "-"}, fromPhoto);
  EXPECT_EQ(through.out, png);

  // A wrong kind, or none that the first bytes tell, fails and writes nothing.
  ProcessResult wrongKind = convert({"--from", "png", "-t", "png", "-", "-"}, fromPhoto);
  EXPECT_EQ(wrongKind.status, 1);
  EXPECT_EQ(wrongKind.out, "");
  EXPECT_NE(wrongKind.err.find("cannot convert standard input: "), std::string::npos) << wrongKind.err;
  ProcessSetting fromText;
  fromText.inputFile = folder / "text.bmp";
  WriteFile(fromText.inputFile, "hello");
  ProcessResult unknown = convert({"-", folder / "nothing.png"}, fromText);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("--from names its kind"), std::string::npos) << unknown.err;
  EXPECT_FALSE(PathExists(folder / "nothing.png"));
  EXPECT_TRUE(fs::is_empty(temporary.name()));
}

// The sources, and how often each was converted, in the --report files of a folder.
std::map<std::string, int> ConvertedInReports(const std::string &reports) {
  std::regex line(
      R"re(\{"source":"([^"]*)","destination":"[^"]*","status":"([a-z]+)","reason":"[^"]*","bytes":\d+,"seconds":[0-9.]+\})re");
  std::map<std::string, int> converted;
  for (const fs::directory_entry &entry : fs::directory_iterator(reports)) {
    std::string text = ReadFile(entry.path());
    size_t lines = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it, ++lines)
      converted[(*it)[1]] += (*it)[2] == "converted" ? 1 : 0;
    EXPECT_EQ(lines, static_cast<size_t>(std::count(text.begin(), text.end(), '\n'))) << text;
  }
  return converted;
}

TEST_F(BatchScaleTest, ShardsRunByGnuParallelTogetherConvertEveryPictureOnce) {
  for (int i = 0; i < 60; ++i)
    writeBitmap(folder / ("in/" + std::to_string(i % 4) + "/p" + std::to_string(i) + ".bmp"));
  // On this machine, then through parallel's remote form with ":" standing for this machine.
  for (std::string engine : {"parallel --will-cite -q -j 4", "parallel --will-cite -q --sshlogin 2/:"}) {
    fs::remove_all(folder / "out");
    fs::remove_all(folder / "reports");
    fs::create_directories(folder / "reports");
    std::string command = engine + " \"$0\" --shard {}/5 --report \"$1/reports/{}.jsonl\" -j 1 -t png -o \"$1/out\" -r \"$1/in\" "
                                   "::: 1 2 3 4 5";
    ProcessResult run = RunProcess("/bin/bash", {"-c", command, PIXADORO_CONVERT, folder.name()}, {"TMPDIR=" + temporary.name()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, int> converted = ConvertedInReports(folder / "reports");
    EXPECT_EQ(converted.size(), 60u) << engine;
    for (const auto &[source, times] : converted)
      EXPECT_EQ(times, 1) << source;
    EXPECT_EQ(filesBelow(folder / "out").size(), 60u);
  }
}

} // namespace
