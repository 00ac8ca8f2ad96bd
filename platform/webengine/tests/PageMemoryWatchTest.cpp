// Page processes past their memory limit are ended; others are left alone.
#include "platform/webengine/PageMemoryWatch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

long ResidentMiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  long size = 0, resident = 0;
  if (f) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE) / (1 << 20);
}

// A child under `name` holding `mib` more MiB than it started with; it waits
// until it is ended. `ready` is written once the memory is held.
pid_t Child(const char* name, size_t mib, int ready) {
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_NAME, name);
    std::vector<char> hold(mib << 20);
    std::memset(hold.data(), 1, hold.size());
    const char c = 1;
    if (write(ready, &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  return pid;
}

TEST(PageMemoryWatch, EndsOnlyThePagesPastTheLimit) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const long base = ResidentMiB();
  const pid_t big = Child("kvPageBig", 96, fds[1]);
  const pid_t small = Child("kvPageSmall", 4, fds[1]);
  const pid_t other = Child("kvOtherBig", 96, fds[1]);  // not a page process
  char c;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(read(fds[0], &c, 1), 1);
  {
    webengine::PageMemoryWatch watch("kvPage", static_cast<unsigned>(base + 48));
    int status = 0;
    ASSERT_EQ(waitpid(big, &status, 0), big);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(watch.Ended(), 1u);
    EXPECT_EQ(waitpid(small, &status, WNOHANG), 0);
    EXPECT_EQ(waitpid(other, &status, WNOHANG), 0);
  }
  for (pid_t p : {small, other}) {
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
