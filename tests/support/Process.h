// Runs a program of the project as a user would, and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int status = -1; // exit status, or 128 + signal
  int signal = 0;   // the signal that ended the program, 0 when it exited
  std::string out;
  std::string err;
};

// Runs program with arguments, with extra environment entries ("NAME=value"), and waits for it.
ProcessResult RunProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment = {});

// A program started in the background, for tests that signal it while it runs. In a process group of
// its own, it and its children can be signalled together, as a terminal signals a shell's job.
class BackgroundProcess {
public:
  enum Group { SameGroup, OwnGroup };
  BackgroundProcess(const std::string &program, const std::vector<std::string> &arguments,
                    const std::vector<std::string> &environment = {}, Group group = SameGroup);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess &) = delete;
  BackgroundProcess &operator=(const BackgroundProcess &) = delete;

  // Reads standard output until it holds a whole line; false at its end.
  bool waitForLine();
  // Signals the program, or with OwnGroup its whole process group.
  void signal(int number);
  // Whether the program ended within that many milliseconds.
  bool endsWithin(int milliseconds);
  // Waits for the end; standard output and error as the program left them.
  ProcessResult finish();

private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  Group group_;
  int waitStatus_ = -1; // once the program has ended
  std::string outSoFar_;
};
