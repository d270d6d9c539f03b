#include "Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::vector<char *> Pointers(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  for (std::string &text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool ReadSome(int fd, std::string &into) {
  char buffer[4096];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0)
    into.append(buffer, static_cast<size_t>(got));
  return got > 0 || (got < 0 && errno == EINTR);
}

// A pseudo-terminal of that width: ends[0] the side the test reads, ends[1] the program's side.
bool OpenTerminal(int columns, int ends[2]) {
  ends[0] = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (ends[0] < 0 || ::grantpt(ends[0]) != 0 || ::unlockpt(ends[0]) != 0)
    return false;
  ends[1] = ::open(::ptsname(ends[0]), O_RDWR | O_NOCTTY);
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = 24;
  return ends[1] >= 0 && ::ioctl(ends[1], TIOCSWINSZ, &size) == 0;
}

} // namespace

BackgroundProcess::BackgroundProcess(const std::string &program, const std::vector<std::string> &arguments,
                                     const std::vector<std::string> &environment, ProcessSetting setting)
    : ownGroup_(setting.ownGroup) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp;
  for (char **entry = environ; *entry != nullptr; ++entry)
    envp.emplace_back(*entry);
  envp.insert(envp.end(), environment.begin(), environment.end());
  int out[2], err[2];
  if (::pipe(out) != 0 || (setting.errorTerminalColumns > 0 ? !OpenTerminal(setting.errorTerminalColumns, err) : ::pipe(err) != 0))
    throw std::runtime_error("cannot make pipes");
  std::vector<char *> argvPointers = Pointers(argv), envpPointers = Pointers(envp);
  pid_ = ::fork();
  if (pid_ == 0) {
    if (setting.ownGroup)
      ::setpgid(0, 0);
    if (!setting.currentFolder.empty() && ::chdir(setting.currentFolder.c_str()) != 0)
      ::_exit(127);
    if (!setting.inputFile.empty()) {
      int input = ::open(setting.inputFile.c_str(), O_RDONLY);
      if (input < 0 || ::dup2(input, STDIN_FILENO) < 0)
        ::_exit(127);
    }
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    ::execve(program.c_str(), argvPointers.data(), envpPointers.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ > 0) {
    if (waitStatus_ < 0)
      signal(SIGKILL);
    finish();
  }
}

bool BackgroundProcess::waitForLine() {
  while (outSoFar_.find('\n') == std::string::npos)
    if (!ReadSome(out_, outSoFar_))
      return false;
  return true;
}

void BackgroundProcess::signal(int number) { ::kill(ownGroup_ ? -pid_ : pid_, number); }

bool BackgroundProcess::endsWithin(int milliseconds) {
  for (int waited = 0; waitStatus_ < 0; waited += 10) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_)
      waitStatus_ = status;
    else if (waited >= milliseconds)
      return false;
    else
      ::usleep(10000);
  }
  return true;
}

ProcessResult BackgroundProcess::finish() {
  ProcessResult result;
  result.out = std::move(outSoFar_);
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR)
      break;
    for (pollfd &fd : fds)
      if (fd.fd >= 0 && (fd.revents & (POLLIN | POLLHUP)) && !ReadSome(fd.fd, fd.fd == out_ ? result.out : result.err)) {
        ::close(fd.fd);
        fd.fd = -1;
        --open;
      }
  }
  int status = waitStatus_;
  while (status < 0 && ::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

ProcessResult RunProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment, ProcessSetting setting) {
  return BackgroundProcess(program, arguments, environment, setting).finish();
}
