// Ends the engine's page processes that grow past a limit. The engine's own
// memory-pressure check runs on the page's main thread, so a page that
// keeps that thread busy while it allocates (a huge picture decoded at once)
// outgrows it; this watch runs on a thread of the program's own and ends
// such a process (SIGKILL), which the view reports as a page process gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace webengine {

class EngineReaper;

class PageMemoryWatch {
 public:
  // Processes below this one whose name starts with `name`, held to
  // `limitMiB` resident. A reaper is told of every engine process below
  // this one as it is found.
  PageMemoryWatch(const char* name, unsigned limitMiB, EngineReaper* reaper = nullptr);
  ~PageMemoryWatch();
  PageMemoryWatch(const PageMemoryWatch&) = delete;
  PageMemoryWatch& operator=(const PageMemoryWatch&) = delete;

  // Processes ended so far.
  unsigned Ended() const { return ended_; }

 private:
  void Run();

  const char* name_;
  int64_t limitKb_;
  EngineReaper* reaper_;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> ended_{0};
  int wake_ = -1;
  std::thread thread_;
};

}  // namespace webengine
