// The copy-on-write pages of the software driver's compiler library made
// ahead of the dynamic loader. Relocating that library (LLVM) writes all of
// its 8 MB of relocated data, which costs a fault per 4 KB page on the
// thread that loads it, some 2,000 of them and expensive on a virtual
// machine; a watcher thread breaks them with one call per mapping as soon as
// the mapping appears, while the loader is still busy with the libraries it
// relocates first, so it relocates into pages that are in place. Contents
// are not changed; a mapping that went away or became read-only meanwhile
// only fails the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

namespace startup {

// Writable segments of loaded libraries, at least a given size, that appear
// after the watch was made.
class MappingWatch {
 public:
  explicit MappingWatch(size_t atLeast);
  // One look at the loaded libraries: the pages of each new segment are
  // made (once per segment). Returns the bytes made.
  size_t MakeNewOnes();

 private:
  size_t atLeast_;
  std::set<uintptr_t> known_;
};

// Starts the watcher thread (the mappings there are now are not new), on
// the thread about to load the driver.
void WatchDriverPages();
// The driver is loaded: the watcher stops looking.
void DriverPagesLoaded();
// Waits for the watcher; the bytes it made.
size_t EndDriverPages();

}  // namespace startup
