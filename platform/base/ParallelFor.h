// Independent pieces of one computation spread over the processor's cores.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kvbase {

// Threads that wait for work, started when first needed and kept for the
// life of the process: the process's exit ends and joins them (a forked
// child, which has none of them, simply works alone and joins nothing).
class WorkerPool {
 public:
  static WorkerPool& Shared() {
    static WorkerPool* const pool = [] {
      auto* p = new WorkerPool();
      std::atexit([] { Shared().Stop(); });
      return p;
    }();
    return *pool;
  }

  // Runs work() on the calling thread and on up to `helpers` pool threads,
  // and returns when every call has returned. A pool thread that wakes late
  // is not waited for: work() must share its pieces out itself. While the
  // pool runs a batch, a second caller works alone.
  void Run(size_t helpers, const std::function<void()>& work) {
    const std::unique_lock batch(batch_, std::try_to_lock);
    if (!batch.owns_lock() || helpers == 0 || stopped_) {
      work();
      return;
    }
    {
      const std::lock_guard lock(m_);
      for (; started_ < helpers; ++started_) {
        try {
          threads_.emplace_back([this] { Loop(); });
        } catch (const std::system_error&) {
          break;  // fewer threads, same result
        }
      }
      job_ = &work;
      slots_ = std::min(helpers, started_);
    }
    wake_.notify_all();
    work();
    std::unique_lock lock(m_);
    slots_ = 0;
    done_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
  }

 private:
  WorkerPool() = default;

  // Ends the threads once no batch runs; later batches run on their caller
  // alone. A batch still running (an exit from within one) keeps them.
  void Stop() {
    const std::unique_lock batch(batch_, std::try_to_lock);
    if (!batch.owns_lock() || ::getpid() != owner_) return;
    {
      const std::lock_guard lock(m_);
      stopped_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  void Loop() {
    std::unique_lock lock(m_);
    for (;;) {
      wake_.wait(lock, [this] { return slots_ > 0 || stopped_; });
      if (stopped_) return;
      --slots_;
      ++running_;
      const std::function<void()>* job = job_;
      lock.unlock();
      (*job)();
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::mutex batch_;  // one batch at a time
  std::mutex m_;
  std::condition_variable wake_, done_;
  size_t started_ = 0, slots_ = 0, running_ = 0;
  const std::function<void()>* job_ = nullptr;
  std::vector<std::thread> threads_;
  const pid_t owner_ = ::getpid();  // the process whose threads these are
  bool stopped_ = false;
};

// The cores this process may run on.
inline size_t UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// Calls f(0) .. f(n-1), on up to maxThreads threads (the caller's among
// them), and returns when all calls are done. The calls must not depend on
// each other nor touch state the others change. The first exception thrown
// is thrown again here once the other threads have stopped.
template <class F>
void ParallelFor(size_t n, F&& f, size_t maxThreads = 8) {
  const size_t threads = std::min({n, maxThreads, UsableCores()});
  if (threads <= 1) {
    for (size_t i = 0; i < n; ++i) f(i);
    return;
  }
  std::atomic<size_t> next{0};
  std::exception_ptr error;
  std::mutex errorLock;
  const std::function<void()> work = [&] {
    try {
      for (size_t i; (i = next.fetch_add(1)) < n;) f(i);
    } catch (...) {
      const std::lock_guard lock(errorLock);
      if (!error) error = std::current_exception();
      next = n;
    }
  };
  WorkerPool::Shared().Run(threads - 1, work);
  if (error) std::rethrow_exception(error);
}

}  // namespace kvbase
