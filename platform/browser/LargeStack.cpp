/*
 * Runs work on one detached thread made with a 256 MiB stack while the calling thread blocks until
 * the work finishes. Under m, a caller hands the worker a pointer to its work, waits on cv for
 * done and rethrows any exception the worker caught. The callers mutex lets only one caller hand
 * over work at a time.
 */
#include "platform/browser/LargeStack.h"

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace browser {

namespace {

constexpr size_t kStackBytes = size_t{256} << 20;

// One worker for the process, started on first use. It is never ended, so
// its state is never destroyed either.
struct Worker {
  std::mutex callers;  // one piece of work at a time
  std::mutex m;
  std::condition_variable cv;
  const std::function<void()>* work = nullptr;
  std::exception_ptr failure;
  bool done = false;
  pthread_t thread{};

  static void* Main(void* self) {
    auto* w = static_cast<Worker*>(self);
    std::unique_lock lock(w->m);
    while (true) {
      w->cv.wait(lock, [w] { return w->work != nullptr; });
      // The pointer stays valid while the work runs, because its caller waits for done.
      const std::function<void()>* work = w->work;
      std::exception_ptr failure;
      lock.unlock();
      try {
        (*work)();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      w->failure = failure;
      w->work = nullptr;
      w->done = true;
      w->cv.notify_all();
    }
    return nullptr;
  }
};

Worker* Start() {
  auto* w = new Worker;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackBytes);
  const int failed = pthread_create(&w->thread, &attr, &Worker::Main, w);
  pthread_attr_destroy(&attr);
  if (failed) {
    delete w;
    return nullptr;
  }
  pthread_detach(w->thread);
  return w;
}

}  // namespace

void OnLargeStack(const std::function<void()>& work) {
  // Started once; if the thread could not be made, every call throws.
  static Worker* const worker = Start();
  if (!worker) throw std::runtime_error("no thread for the page layout");
  // Work from the worker itself runs at once, since handing it over would leave the worker waiting
  // on itself.
  if (pthread_equal(pthread_self(), worker->thread)) {
    work();
    return;
  }
  std::lock_guard serial(worker->callers);
  std::unique_lock lock(worker->m);
  worker->work = &work;
  worker->done = false;
  worker->failure = nullptr;
  worker->cv.notify_all();
  worker->cv.wait(lock, [] { return worker->done; });
  if (auto failure = std::exchange(worker->failure, nullptr)) std::rethrow_exception(failure);
}

}  // namespace browser
