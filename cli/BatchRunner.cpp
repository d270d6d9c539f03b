#include "BatchRunner.h"

#include "Interruption.h"
#include "PrivateWorkFolder.h"
#include "pxcodec.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// What the workers report to the thread that prints.
struct Report {
  size_t index;
  std::optional<FileOutcome> outcome; // empty when the conversion has just started
};

class ReportQueue {
public:
  void push(Report report) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back(std::move(report));
    }
    ready_.notify_one();
  }

  std::deque<Report> takeAll(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait_for(lock, wait, [this] { return !reports_.empty(); });
    return std::exchange(reports_, {});
  }

private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Report> reports_;
};

// A batch keeps to the memory one conversion may take alone, the codec's default, with each worker
// taking its share; but never less than half of it, which a progressive photo of 90 megapixels with
// full-resolution colour needs (one of 50 takes 286 MiB), so that many jobs do not refuse real photos.
constexpr unsigned long long kBatchMemory = 1ull << 30;
constexpr unsigned long long kLeastMemoryEach = kBatchMemory / 2;

} // namespace

size_t RunBatch(const std::vector<PlannedConversion> &plan, const Options &options, unsigned threads,
                const BatchEvents &events) {
  unsigned workerCount = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(plan.size())));
  std::atomic<size_t> next{0};
  std::atomic<unsigned> running{workerCount};
  ReportQueue queue;
  // The cores left over when there are fewer pictures than jobs go to the codec's own threads.
  unsigned codecThreads = std::max(1u, threads / workerCount);
  unsigned long long memoryEach = std::max(kLeastMemoryEach, kBatchMemory / workerCount);
  auto work = [&] {
    PxCodecSetThreads(codecThreads);
    PxCodecSetMemoryLimit(memoryEach);
    {
      PrivateWorkFolder folder(TemporaryFolderPath(), kRemovedOnStop);
      for (size_t index; !Interrupted() && (index = next.fetch_add(1)) < plan.size();) {
        queue.push({index, std::nullopt});
        FileOutcome outcome;
        if (folder.name().empty())
          outcome.reason = "cannot make a work folder";
        else
          outcome = ConvertPlannedFile(plan[index], options, folder.name());
        queue.push({index, std::move(outcome)});
      }
    }
    --running;
  };
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < workerCount; ++i)
    workers.emplace_back(work);

  size_t finished = 0;
  auto handle = [&](std::deque<Report> reports) {
    for (Report &report : reports) {
      if (!report.outcome) {
        events.started(report.index);
      } else {
        ++finished;
        events.finished(report.index, *report.outcome);
      }
    }
  };
  while (running.load() > 0) {
    handle(queue.takeAll(std::chrono::milliseconds(100)));
    events.waiting();
  }
  handle(queue.takeAll(std::chrono::milliseconds(0)));
  return finished;
}
