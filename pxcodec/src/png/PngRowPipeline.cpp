#include "PngRowPipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace pxcodec {
namespace {

constexpr size_t kRingBytes = size_t{2} << 20;
// Rows a stage may hold at once: the row before the ones it works on, and two of them.
constexpr uint32_t kRowsHeldByAStage = 3;
constexpr uint32_t kMaxRingRows = 64;

// When a stage may work on row y, given how many rows each stage has finished: the first reuses the
// buffer of a row once the last stage is done with it, keeping the row before the ones the stages
// after it work on; a later one needs rowsAhead rows from y on finished by the stage before.
struct RowPace {
  uint32_t rows;
  uint32_t slots;

  template <typename Counts> bool ready(size_t stage, uint32_t y, uint32_t rowsAhead, const Counts &finished) const {
    if (stage == 0)
      return uint64_t{y} + 1 < finished.back() + slots;
    return finished[stage - 1] >= std::min<uint64_t>(uint64_t{y} + rowsAhead, rows);
  }
};

// How far each stage has gone, shared by their threads. A stage that must wait for another first
// yields its processor a while, since the stages keep pace with one another and the row it waits for
// is usually a few microseconds away; only then does it sleep until woken, so that a stage that
// finishes a row makes a system call to wake another only when one sleeps.
class Progress {
public:
  Progress(RowPace pace, size_t stages) : pace_(pace), finished_(stages) {}

  uint64_t finished(size_t stage) const { return finished_[stage]; }
  bool ready(size_t stage, uint32_t y, uint32_t rowsAhead) const { return pace_.ready(stage, y, rowsAhead, finished_); }
  bool stopped() const { return stopped_; }

  // Waits until stage may work on row y; false once the pipeline has stopped.
  bool waitForRow(size_t stage, uint32_t y, uint32_t rowsAhead) {
    for (unsigned round = 0; round < kYieldsBeforeSleeping; ++round) {
      if (stopped_ || pace_.ready(stage, y, rowsAhead, finished_))
        return !stopped_;
      std::this_thread::yield();
    }
    std::unique_lock lock(mutex_);
    ++sleepers_;
    changed_.wait(lock, [&] { return stopped_ || pace_.ready(stage, y, rowsAhead, finished_); });
    --sleepers_;
    return !stopped_;
  }
  void finish(size_t stage, uint32_t rows) {
    finished_[stage] += rows;
    if (sleepers_ > 0) {
      std::lock_guard lock(mutex_);
      changed_.notify_all();
    }
  }
  void stop(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    if (!error_)
      error_ = error;
    stopped_ = true;
    changed_.notify_all();
  }
  std::exception_ptr error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

private:
  static constexpr unsigned kYieldsBeforeSleeping = 200;

  RowPace pace_;
  // Changed without the mutex, read by waiting threads; sequentially consistent, so that a stage
  // that finishes a row either sees a sleeper or the sleeper sees the row.
  std::vector<std::atomic<uint64_t>> finished_;
  std::atomic<bool> stopped_ = false;
  std::atomic<unsigned> sleepers_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::exception_ptr error_;
};

// Runs a group of consecutive stages on one thread, taking turns: each works on every row it may
// before the next one's turn. Only the group's first stage waits on another thread's stage (the one
// before it, or for the first of all, the last, which frees the ring's rows).
void RunStageGroup(std::span<const RowStage> stages, size_t first, size_t last, uint32_t rows, RowRing &ring,
                   Progress &progress) {
  try {
    while (progress.finished(last) < rows && !progress.stopped()) {
      bool worked = false;
      for (size_t i = first; i <= last; ++i) {
        for (uint32_t y; (y = uint32_t(progress.finished(i))) < rows && progress.ready(i, y, stages[i].rowsAhead);) {
          progress.finish(i, std::min(stages[i].work(y, ring), rows - y));
          worked = true;
        }
      }
      uint32_t next = uint32_t(progress.finished(first));
      if (!worked && next < rows && !progress.waitForRow(first, next, stages[first].rowsAhead))
        return;
    }
  } catch (...) {
    progress.stop(std::current_exception());
  }
}

} // namespace

void RunRowPipeline(uint32_t rows, size_t rowBytes, std::span<const RowStage> stages, const CodecSettings &settings) {
  RowRing ring(
      static_cast<uint32_t>(std::clamp<size_t>(kRingBytes / rowBytes, kRowsHeldByAStage * stages.size(), kMaxRingRows)),
      rowBytes);
  Progress progress(RowPace{rows, ring.slots()}, stages.size());
  // The first stages get a thread each; the rest share the calling thread.
  size_t ownThreads = std::min<size_t>(settings.threadsFor(unsigned(stages.size())), stages.size()) - 1;
  std::vector<std::thread> threads;
  try {
    for (size_t i = 0; i < ownThreads; ++i)
      threads.emplace_back(RunStageGroup, stages, i, i, rows, std::ref(ring), std::ref(progress));
  } catch (...) {
    progress.stop(std::current_exception());
  }
  if (threads.size() == ownThreads)
    RunStageGroup(stages, ownThreads, stages.size() - 1, rows, ring, progress);
  for (std::thread &thread : threads)
    thread.join();
  if (std::exception_ptr error = progress.error())
    std::rethrow_exception(error);
}

} // namespace pxcodec
