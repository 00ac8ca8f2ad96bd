#include "platform/startup/DriverPages.h"

#include <sys/mman.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

namespace startup {

namespace {

struct Mapping {
  uintptr_t from = 0;
  size_t size = 0;
};

std::vector<Mapping> WritableFileMappings(size_t atLeast) {
  std::vector<Mapping> found;
  FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return found;
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0, inode = 0;
    char perms[5] = "";
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %lu", &from, &to, perms, &inode) != 4) continue;
    // Private ("p") and writable: the loader's copies of a library's data.
    if (inode != 0 && perms[1] == 'w' && perms[3] == 'p' && to - from >= atLeast) found.push_back({from, to - from});
  }
  std::fclose(maps);
  return found;
}

// Below this a library's data is a few hundred pages at most.
constexpr size_t kLarge = size_t{1} << 20;

struct Watcher {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread thread;
  bool loaded = false;
  size_t made = 0;
};

Watcher& TheWatcher() {
  static Watcher watcher;
  return watcher;
}

}  // namespace

MappingWatch::MappingWatch(size_t atLeast) : atLeast_(atLeast) {
  for (const Mapping& m : WritableFileMappings(atLeast_)) known_.insert(m.from);
}

size_t MappingWatch::MakeNewOnes() {
  size_t made = 0;
  for (const Mapping& m : WritableFileMappings(atLeast_)) {
    if (!known_.insert(m.from).second) continue;
    if (::madvise(reinterpret_cast<void*>(m.from), m.size, MADV_POPULATE_WRITE) == 0) made += m.size;
  }
  return made;
}

void WatchDriverPages() {
  Watcher& w = TheWatcher();
  if (w.thread.joinable()) return;
  w.loaded = false;
  w.made = 0;
  w.thread = std::thread([&w, watch = MappingWatch(kLarge)]() mutable {
    // The loader maps the driver's libraries within milliseconds and then
    // relocates them one by one; a look every half millisecond finds the
    // large one before its turn comes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::unique_lock lock(w.mutex);
    while (!w.loaded && std::chrono::steady_clock::now() < end) {
      lock.unlock();
      const size_t made = watch.MakeNewOnes();
      lock.lock();
      w.made += made;
      w.changed.wait_for(lock, std::chrono::microseconds(500), [&] { return w.loaded; });
    }
  });
}

void DriverPagesLoaded() {
  Watcher& w = TheWatcher();
  {
    std::lock_guard lock(w.mutex);
    w.loaded = true;
  }
  w.changed.notify_all();
}

size_t EndDriverPages() {
  Watcher& w = TheWatcher();
  DriverPagesLoaded();
  if (w.thread.joinable()) w.thread.join();
  std::lock_guard lock(w.mutex);
  return w.made;
}

}  // namespace startup
