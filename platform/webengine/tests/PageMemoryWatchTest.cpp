// Page processes past their memory limit are ended; others are left alone.
// The engine's processes end with the program.
#include "platform/webengine/PageMemoryWatch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/webengine/EngineReaper.h"

namespace {

long ResidentMiB(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/statm").c_str(), "r");
  long size = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE) / (1 << 20);
}

// A child under `name` holding `mib` more MiB than it started with; it waits
// until it is ended. `ready` is written once the memory is held. The child
// of this many-threaded program calls no allocator (its locks may be held).
pid_t Child(const char* name, size_t mib, int ready) {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_NAME, name);
    void* hold = mmap(nullptr, mib << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (hold == MAP_FAILED) _exit(1);
    std::memset(hold, 1, mib << 20);
    const char c = 1;
    if (write(ready, &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  return pid;
}

TEST(PageMemoryWatch, EndsOnlyThePagesPastTheLimit) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t big = Child("kvPageBig", 96, fds[1]);
  const pid_t small = Child("kvPageSmall", 4, fds[1]);
  const pid_t other = Child("kvOtherBig", 96, fds[1]);  // not a page process
  // Whatever happens, no child outlives the test.
  struct Reaper {
    std::vector<pid_t> pids;
    ~Reaper() {
      for (pid_t p : pids)
        if (p > 0 && kill(p, SIGKILL) == 0) waitpid(p, nullptr, 0);
    }
  } reaper{{big, small, other}};
  char c;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(read(fds[0], &c, 1), 1);
  // Between the small child and the big ones (a child of this program starts
  // with what it shares of the program's memory).
  const long limit = ResidentMiB(small) + 44;
  {
    webengine::PageMemoryWatch watch("kvPage", static_cast<unsigned>(limit));
    // Its end awaited on a descriptor (10 s at most).
    const int end = static_cast<int>(syscall(SYS_pidfd_open, big, 0));
    ASSERT_GE(end, 0);
    pollfd p{end, POLLIN, 0};
    poll(&p, 1, 10000);
    close(end);
    int status = 0;
    ASSERT_EQ(waitpid(big, &status, WNOHANG), big) << "not ended";
    reaper.pids[0] = 0;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(watch.Ended(), 1u);
    EXPECT_EQ(waitpid(small, &status, WNOHANG), 0);
    EXPECT_EQ(waitpid(other, &status, WNOHANG), 0);
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace

namespace {

// The engine's processes end with the program: once the reaper's socket
// closes (the program's end, however it came), the processes it was told
// of are killed within a second; others are left alone.
TEST(EngineReaper, EndsTheProcessesItWasToldOfWhenTheProgramEnds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t told = Child("WebKitWebProces", 1, fds[1]);
  const pid_t other = Child("kvOther", 1, fds[1]);
  struct Cleanup {
    std::vector<pid_t> pids;
    ~Cleanup() {
      for (pid_t p : pids)
        if (p > 0 && kill(p, SIGKILL) == 0) waitpid(p, nullptr, 0);
    }
  } cleanup{{told, other}};
  char c;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(read(fds[0], &c, 1), 1);
  close(fds[0]);
  close(fds[1]);
  {
    webengine::EngineReaper reaper;
    ASSERT_TRUE(reaper.Running());
    reaper.Watch(told);
    reaper.Watch(told);  // told twice, kept once
    // Nothing ends while the program lives.
    int status = 0;
    EXPECT_EQ(waitpid(told, &status, WNOHANG), 0);
  }
  const int end = static_cast<int>(syscall(SYS_pidfd_open, told, 0));
  ASSERT_GE(end, 0);
  pollfd p{end, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 1000), 1) << "not ended within a second";
  close(end);
  int status = 0;
  ASSERT_EQ(waitpid(told, &status, 0), told);
  cleanup.pids[0] = 0;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(waitpid(other, &status, WNOHANG), 0);
}

}  // namespace
