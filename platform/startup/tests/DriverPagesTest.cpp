#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/startup/DriverPages.h"

namespace {

constexpr size_t kMB = size_t{1} << 20;

// A mapping of a temporary file holding a byte pattern.
struct FileMapping {
  void* at = MAP_FAILED;
  size_t size = 0;
  FileMapping(size_t bytes, bool shared) : size(bytes) {
    char name[] = "/tmp/kv-driver-pages-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return;
    ::unlink(name);
    std::string pattern(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) pattern[i] = static_cast<char>(i * 7);
    if (::write(fd, pattern.data(), bytes) == static_cast<ssize_t>(bytes))
      at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, shared ? MAP_SHARED : MAP_PRIVATE, fd, 0);
    ::close(fd);
  }
  ~FileMapping() {
    if (at != MAP_FAILED) ::munmap(at, size);
  }
  // The process's own copies of the file's pages (copy-on-write broken), in KB.
  long CopiedKb() const {
    FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps) return -1;
    char line[512];
    bool inside = false;
    long kb = -1;
    const unsigned long start = reinterpret_cast<unsigned long>(at);
    while (std::fgets(line, sizeof line, smaps)) {
      unsigned long from = 0, to = 0;
      if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2 && std::strchr(line, '-') < std::strchr(line, ' ')) {
        inside = from == start;
      } else if (inside && std::sscanf(line, "Anonymous: %ld kB", &kb) == 1) {
        break;
      }
    }
    std::fclose(smaps);
    return kb;
  }
  bool PatternKept() const {
    const auto* bytes = static_cast<const unsigned char*>(at);
    for (size_t i = 0; i < size; i += 4093)
      if (bytes[i] != static_cast<unsigned char>(i * 7)) return false;
    return true;
  }
};

// Only a large writable private mapping that came after the watch has its
// copies made, once, with the file's contents; older, small and shared
// mappings are left as they are.
TEST(DriverPages, OnlyNewLargePrivateMappingsAreMadeAheadOnce) {
  struct Case {
    const char* what;
    size_t bytes;
    bool shared, beforeWatch, made;
  } cases[] = {
      {"new, large, private", 2 * kMB, false, false, true},
      {"there before the watch", 2 * kMB, false, true, false},
      {"small", kMB / 2, false, false, false},
      {"shared", 2 * kMB, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<FileMapping> early;
    if (c.beforeWatch) early = std::make_unique<FileMapping>(c.bytes, c.shared);
    startup::MappingWatch watch(kMB);
    auto late = c.beforeWatch ? nullptr : std::make_unique<FileMapping>(c.bytes, c.shared);
    const FileMapping& m = early ? *early : *late;
    ASSERT_NE(m.at, MAP_FAILED);
    ASSERT_EQ(m.CopiedKb(), 0);
    const size_t made = watch.MakeNewOnes();
    if (c.made) {
      EXPECT_EQ(made, c.bytes);
      EXPECT_EQ(m.CopiedKb(), static_cast<long>(c.bytes / 1024));
    } else {
      EXPECT_EQ(made, 0u);
      EXPECT_EQ(m.CopiedKb(), 0);
    }
    EXPECT_TRUE(m.PatternKept());
    EXPECT_EQ(watch.MakeNewOnes(), 0u);
  }
}

// The watcher thread ends once told the driver is loaded, having made what
// appeared meanwhile.
TEST(DriverPages, TheWatcherEndsWhenTheDriverIsLoaded) {
  startup::WatchDriverPages();
  FileMapping library(2 * kMB, false);
  ASSERT_NE(library.at, MAP_FAILED);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (library.CopiedKb() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  startup::DriverPagesLoaded();
  EXPECT_EQ(startup::EndDriverPages(), 2 * kMB);
  EXPECT_EQ(library.CopiedKb(), 2048);
  EXPECT_TRUE(library.PatternKept());
}

}  // namespace
