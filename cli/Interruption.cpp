#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <set>
#include <stdlib.h>
#include <thread>

namespace {

std::atomic<bool> interrupted{false};

std::mutex foldersMutex;
std::set<std::string> workFolders;

// Conversions under way may still add files while a folder goes, so its removal is tried again until
// it is gone. The lock is kept until the end, so that no new folder is made.
void RemoveWorkFoldersForGood() {
  foldersMutex.lock();
  for (const std::string &folder : workFolders) {
    std::error_code error;
    for (int attempt = 0; attempt < 100 && std::filesystem::exists(folder, error); ++attempt)
      std::filesystem::remove_all(folder, error);
  }
}

// Restores the default action of the signal and raises it on this thread, which ends the process.
[[noreturn]] void DieBy(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  std::_Exit(128 + signal);
}

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&set, signal);
  return set;
}

// Runs on a thread of its own, so that the clean-up is ordinary code rather than a signal handler.
void WatchSignals(sigset_t set) {
  for (;;) {
    int signal = 0;
    if (::sigwait(&set, &signal) != 0)
      continue;
    if (signal == SIGINT && !interrupted.exchange(true))
      continue;
    RemoveWorkFoldersForGood();
    DieBy(signal);
  }
}

} // namespace

void CatchInterruptions() {
  // A write to a closed pipe then fails with EPIPE, which the writer answers with EndByBrokenPipe.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t set = StopSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WatchSignals, set).detach();
}

bool Interrupted() { return interrupted.load(); }

void EndIfInterrupted() {
  if (interrupted.load())
    DieBy(SIGINT);
}

void EndByBrokenPipe() {
  RemoveWorkFoldersForGood();
  DieBy(SIGPIPE);
}

std::string MakeWorkFolder(std::string pattern) {
  std::lock_guard<std::mutex> lock(foldersMutex);
  if (::mkdtemp(pattern.data()) == nullptr)
    return "";
  workFolders.insert(pattern);
  return pattern;
}

void ForgetWorkFolder(const std::string &folder) {
  std::lock_guard<std::mutex> lock(foldersMutex);
  workFolders.erase(folder);
}
