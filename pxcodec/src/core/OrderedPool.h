// A bounded pool of threads that runs queued work and hands the results back in the order the work was
// queued. Each thread keeps its own State (compressors, scratch space), default-made when the thread
// starts, so that work reuses it; a result depends only on its work, so the sequence of results is the
// same whatever the number of threads.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pxcodec {

template <typename Result, typename State> class OrderedPool {
public:
  // Makes one result; runs on a pool thread.
  using Work = std::function<Result(State &)>;

  explicit OrderedPool(unsigned threads);
  ~OrderedPool() { stop(); }
  OrderedPool(const OrderedPool &) = delete;
  OrderedPool &operator=(const OrderedPool &) = delete;

  // True when as many results are pending as the pool holds; take the oldest before queuing more.
  bool full() const;
  bool empty() const;
  void queue(Work work);
  // Says that nothing more will be queued: each thread ends, freeing its State, once no queued work is
  // left to start, while the others finish theirs.
  void closeQueue();
  // The oldest result, once made; raises the error its work raised.
  Result takeOldest();

private:
  static constexpr size_t kJobsPerThread = 2; // one running, one ready to start

  struct Job {
    Work work;
    bool done = false;
    Result result;
    std::exception_ptr error;
  };

  void serve();
  void stop();

  size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable jobQueued_;
  std::condition_variable jobDone_;
  std::deque<std::shared_ptr<Job>> inOrder_; // every job not yet taken, oldest first
  std::deque<std::shared_ptr<Job>> waiting_; // jobs no thread has started
  bool stopping_ = false;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

template <typename Result, typename State>
OrderedPool<Result, State>::OrderedPool(unsigned threads) : capacity_(kJobsPerThread * std::max(threads, 1u)) {
  try {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i)
      threads_.emplace_back([this] { serve(); });
  } catch (...) {
    stop();
    throw;
  }
}

template <typename Result, typename State> void OrderedPool<Result, State>::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  jobQueued_.notify_all();
  for (std::thread &thread : threads_)
    if (thread.joinable())
      thread.join();
}

template <typename Result, typename State> bool OrderedPool<Result, State>::full() const {
  std::lock_guard lock(mutex_);
  return inOrder_.size() >= capacity_;
}

template <typename Result, typename State> bool OrderedPool<Result, State>::empty() const {
  std::lock_guard lock(mutex_);
  return inOrder_.empty();
}

template <typename Result, typename State> void OrderedPool<Result, State>::queue(Work work) {
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  {
    std::lock_guard lock(mutex_);
    inOrder_.push_back(job);
    waiting_.push_back(job);
  }
  jobQueued_.notify_one();
}

template <typename Result, typename State> void OrderedPool<Result, State>::closeQueue() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  jobQueued_.notify_all();
}

template <typename Result, typename State> Result OrderedPool<Result, State>::takeOldest() {
  std::unique_lock lock(mutex_);
  std::shared_ptr<Job> job = inOrder_.front();
  jobDone_.wait(lock, [&] { return job->done; });
  inOrder_.pop_front();
  if (job->error)
    std::rethrow_exception(job->error);
  return std::move(job->result);
}

template <typename Result, typename State> void OrderedPool<Result, State>::serve() {
  State state;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      jobQueued_.wait(lock, [&] { return stopping_ || closed_ || !waiting_.empty(); });
      if (stopping_ || waiting_.empty())
        return;
      job = waiting_.front();
      waiting_.pop_front();
    }
    try {
      job->result = job->work(state);
    } catch (...) {
      job->error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    jobDone_.notify_all();
  }
}

} // namespace pxcodec
