#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/startup/DriverPages.h"

namespace {

constexpr size_t kMB = size_t{1} << 20;

// The process's own copies (copy-on-write broken) of the pages of the
// mapping that holds `at`, in KB.
long CopiedKb(const void* at) {
  FILE* smaps = std::fopen("/proc/self/smaps", "re");
  if (!smaps) return -1;
  char line[512];
  bool inside = false;
  long kb = -1;
  const auto address = reinterpret_cast<unsigned long>(at);
  while (std::fgets(line, sizeof line, smaps)) {
    unsigned long from = 0, to = 0;
    char dash = 0;
    if (std::sscanf(line, "%lx%c%lx ", &from, &dash, &to) == 3 && dash == '-') {
      inside = from <= address && address < to;
    } else if (inside && std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) {
      break;
    }
  }
  std::fclose(smaps);
  return kb;
}

// The test library's 2 MB of data, with the value its file gives them.
struct LargeData {
  void* library = ::dlopen(KV_LARGE_DATA, RTLD_NOW | RTLD_LOCAL);
  const unsigned char* data =
      library ? static_cast<const unsigned char*>(::dlsym(library, "kv_large_data")) : nullptr;
  ~LargeData() {
    if (library) ::dlclose(library);
  }
  bool Kept() const { return data[0] == 1 && data[(2 * kMB) - 1] == 0; }
};

// A large writable segment of a library loaded after the watch began has
// its pages made, once, with the file's contents; smaller segments and
// those of libraries loaded before are left alone.
TEST(DriverPages, OnlyNewLargeSegmentsAreMadeAheadOnce) {
  struct Case {
    const char* what;
    bool loadedBefore;
    size_t atLeast;
    bool made;
  } cases[] = {
      {"loaded after the watch began", false, kMB, true},
      {"loaded before", true, kMB, false},
      {"smaller than asked", false, 4 * kMB, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<LargeData> early;
    if (c.loadedBefore) early = std::make_unique<LargeData>();
    startup::MappingWatch watch(c.atLeast);
    auto late = c.loadedBefore ? nullptr : std::make_unique<LargeData>();
    const LargeData& lib = early ? *early : *late;
    ASSERT_TRUE(lib.data) << ::dlerror();
    const long before = CopiedKb(lib.data);
    ASSERT_LT(before, 2048);
    const size_t made = watch.MakeNewOnes();
    if (c.made) {
      EXPECT_GE(made, 2 * kMB);
      EXPECT_GE(CopiedKb(lib.data), 2048);
    } else {
      EXPECT_EQ(made, 0u);
      EXPECT_EQ(CopiedKb(lib.data), before);
    }
    EXPECT_TRUE(lib.Kept());
    EXPECT_EQ(watch.MakeNewOnes(), 0u);
  }
}

// The watcher thread makes what is loaded meanwhile and ends once told the
// driver is loaded.
TEST(DriverPages, TheWatcherMakesWhatIsLoadedUntilTheDriverIs) {
  startup::WatchDriverPages();
  LargeData lib;
  ASSERT_TRUE(lib.data) << ::dlerror();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (CopiedKb(lib.data) < 2048 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  startup::DriverPagesLoaded();
  EXPECT_GE(startup::EndDriverPages(), 2 * kMB);
  EXPECT_GE(CopiedKb(lib.data), 2048);
  EXPECT_TRUE(lib.Kept());
}

}  // namespace
