#include "platform/startup/DriverPages.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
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

// The writable segments of the loaded libraries. An object is in the
// loader's list from its mapping on, before its relocation.
std::vector<Mapping> WritableSegments(size_t atLeast) {
  struct Look {
    size_t atLeast;
    std::vector<Mapping> found;
  } look{atLeast, {}};
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& look = *static_cast<Look*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_W) || ph.p_memsz < look.atLeast) continue;
          const uintptr_t page = static_cast<uintptr_t>(::getpagesize());
          const uintptr_t from = (info->dlpi_addr + ph.p_vaddr) & ~(page - 1);
          const uintptr_t to = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz + page - 1) & ~(page - 1);
          look.found.push_back({from, to - from});
        }
        return 0;
      },
      &look);
  return look.found;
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

// Never destroyed: its thread is joined by EndDriverPages, which the
// program's end runs however it ends (startup::End, or at exit).
Watcher& TheWatcher() {
  static auto* watcher = new Watcher;
  return *watcher;
}

}  // namespace

MappingWatch::MappingWatch(size_t atLeast) : atLeast_(atLeast) {
  for (const Mapping& m : WritableSegments(atLeast_)) known_.insert(m.from);
}

size_t MappingWatch::MakeNewOnes() {
  size_t made = 0;
  // The pages are made outside the loader's list lock, which a library
  // being loaded takes to join the list.
  for (const Mapping& m : WritableSegments(atLeast_)) {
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
    // relocates them one by one, the large one after its own dependencies
    // (some 15 ms of them); a look every millisecond (a walk of the
    // loader's list, no system call) finds it before its turn, and the
    // waking costs the busy start little processor time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::unique_lock lock(w.mutex);
    while (!w.loaded && std::chrono::steady_clock::now() < end) {
      lock.unlock();
      const size_t made = watch.MakeNewOnes();
      lock.lock();
      w.made += made;
      w.changed.wait_for(lock, std::chrono::milliseconds(1), [&] { return w.loaded; });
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
