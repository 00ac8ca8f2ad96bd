#include "platform/webengine/EngineReaper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace webengine {

namespace {

struct Record {
  int64_t pid;
  uint64_t start;
};

// A process's start time (clock ticks since boot), 0 when it is gone. Only
// system calls: it also runs in the forked watcher.
uint64_t StartTime(int64_t pid) {
  char path[48] = "/proc/";
  char digits[24];
  int n = 0;
  for (int64_t v = pid; v > 0 && n < 20; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  size_t at = 6;
  while (n > 0) path[at++] = digits[--n];
  for (const char* s = "/stat"; *s;) path[at++] = *s++;
  path[at] = 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[1024];
  const ssize_t got = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (got <= 0) return 0;
  // After the name's closing parenthesis: field 3 (state) on; the start
  // time is field 22.
  ssize_t i = got - 1;
  while (i > 0 && buf[i] != ')') --i;
  int field = 2;
  for (++i; i < got && field < 22; ++i)
    if (buf[i] == ' ') ++field;
  uint64_t start = 0;
  for (; i < got && buf[i] >= '0' && buf[i] <= '9'; ++i) start = start * 10 + static_cast<uint64_t>(buf[i] - '0');
  return start;
}

[[noreturn]] void WatchUntilTheEnd(int fd) {
  constexpr size_t kMost = 512;
  static Record told[kMost];
  size_t count = 0;
  for (;;) {
    Record r{};
    const ssize_t got = read(fd, &r, sizeof r);
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof r)) break;
    if (count == kMost) {
      // Room made by forgetting those already gone.
      size_t kept = 0;
      for (size_t i = 0; i < count; ++i)
        if (StartTime(told[i].pid) == told[i].start) told[kept++] = told[i];
      count = kept;
    }
    if (count < kMost) told[count++] = r;
  }
  for (size_t i = 0; i < count; ++i)
    if (told[i].start != 0 && StartTime(told[i].pid) == told[i].start) kill(static_cast<pid_t>(told[i].pid), SIGKILL);
  _exit(0);
}

}  // namespace

EngineReaper::EngineReaper() {
  // A socket rather than a pipe: a send after the watcher is gone fails
  // instead of raising SIGPIPE.
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    // Only the pipe is kept: the program's sockets and display close with it.
    if (dup2(fds[0], 3) < 0) _exit(1);
    close_range(4, ~0U, 0);
    prctl(PR_SET_NAME, "kv-engine-reaper", 0, 0, 0);
    // Interrupts meant for the program leave the watcher to do its work.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    WatchUntilTheEnd(3);
  }
  close(fds[0]);
  if (child < 0) {
    close(fds[1]);
    return;
  }
  pipe_ = fds[1];
  child_ = child;
}

EngineReaper::~EngineReaper() {
  if (pipe_ < 0) return;
  close(pipe_);
  int status = 0;
  while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
}

void EngineReaper::Watch(int pid) {
  std::lock_guard<std::mutex> l(m_);
  if (pipe_ < 0 || !told_.insert(pid).second) return;
  const Record r{pid, StartTime(pid)};
  ssize_t sent = -1;
  do sent = send(pipe_, &r, sizeof r, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
}

}  // namespace webengine
