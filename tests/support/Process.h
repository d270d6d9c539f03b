// Runs a program of the project as a user would, and collects what it printed.
#pragma once

#include <string>
#include <vector>

// Where a program runs besides its arguments and environment.
struct ProcessSetting {
  // In a process group of its own, the program and its children are signalled together, as a terminal
  // signals a shell's job.
  bool ownGroup = false;
  // Above 0, standard error is a terminal of that many columns.
  int errorTerminalColumns = 0;
  // When not empty, the file that standard input reads.
  std::string inputFile;
  // When not empty, the current folder of the program.
  std::string currentFolder;
};

struct ProcessResult {
  int status = -1; // exit status, or 128 + signal
  int signal = 0;   // the signal that ended the program, 0 when it exited
  std::string out;
  std::string err;
};

// Runs program with arguments, with extra environment entries ("NAME=value"), and waits for it.
ProcessResult RunProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment = {}, ProcessSetting setting = {});

// A program started in the background, for tests that signal it while it runs.
class BackgroundProcess {
public:
  BackgroundProcess(const std::string &program, const std::vector<std::string> &arguments,
                    const std::vector<std::string> &environment = {}, ProcessSetting setting = {});
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess &) = delete;
  BackgroundProcess &operator=(const BackgroundProcess &) = delete;

  // Reads standard output until it holds a whole line; false at its end.
  bool waitForLine();
  // Signals the program, or its whole process group when it has its own.
  void signal(int number);
  // Whether the program ended within that many milliseconds.
  bool endsWithin(int milliseconds);
  // Waits for the end; standard output and error as the program left them.
  ProcessResult finish();

private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool ownGroup_;
  int waitStatus_ = -1; // once the program has ended
  std::string outSoFar_;
};
