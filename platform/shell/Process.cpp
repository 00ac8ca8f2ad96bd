/*
 * Starts programs in two ways: detached, through two forks, or through posix_spawn, where
 * StartProcess records each child in a map that EndProcess, ProcessRunning and ProcessExitCode
 * read and update. Every started program gets this process's environment without the entries set
 * by SetForThisProcessOnly. RunAndWait spawns a tool in a process group of its own and waits on a
 * pidfd, killing the whole group on time-out or cancellation. Its children never enter the map.
 */
#include "platform/shell/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string_view>

#include "platform/shell/Termination.h"

extern char** environ;

namespace winshell {

namespace {

// Children started here: running (empty) or their exit code.
std::map<int, std::optional<int>>& Children() {
  // A pid maps to nullopt while running and to its exit code once collected; entries are never
  // erased.
  static std::map<int, std::optional<int>> children;
  return children;
}

std::vector<std::string> Argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The pointers point into argv's strings, so argv must outlive the result. The trailing nullptr
// ends the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& argv) {
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  return raw;
}

// The entries "NAME=value" set for this process alone.
std::vector<std::string>& OwnEntries() {
  static std::vector<std::string> entries;
  return entries;
}

// Returns the part before the first '=', or the whole entry when it has none: "A=b" gives "A".
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The environment a started program gets: this one without those entries,
// with `replaced` ("NAME=value") in place of the entries of their names.
std::vector<char*> ChildEnvironment(const std::vector<std::string>* replaced = nullptr) {
  std::vector<char*> env;
  const auto& own = OwnEntries();
  const auto isReplaced = [&](std::string_view entry) {
    return replaced && std::any_of(replaced->begin(), replaced->end(),
                                   [&](const std::string& r) { return NameOf(r) == NameOf(entry); });
  };
  // An entry is dropped only when it exactly equals a recorded "NAME=value", so a variable later
  // set to another value passes through.
  for (char** e = environ; *e; ++e)
    if (std::find(own.begin(), own.end(), *e) == own.end() && !isReplaced(*e)) env.push_back(*e);
  // With replaced {"PATH=/x", "HOME"}, PATH is passed as /x and HOME is dropped with no
  // replacement, because only entries holding '=' are added. The added pointers point into
  // *replaced.
  if (replaced)
    for (const std::string& r : *replaced)
      if (r.find('=') != std::string::npos) env.push_back(const_cast<char*>(r.c_str()));
  env.push_back(nullptr);
  return env;
}

}  // namespace

void SetForThisProcessOnly(const char* name, const char* value) {
  if (::setenv(name, value, 1) == 0) OwnEntries().push_back(std::string(name) + "=" + value);
}

// The middle child starts the program and ends at once, so the program is
// nobody's child here; a failed exec reports its errno through a pipe that
// a successful one closes.
bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv = Argv(program, args);
  std::vector<char*> raw = Pointers(argv);
  std::vector<char*> env = ChildEnvironment();
  int report[2];
  // The pipe is close-on-exec: a successful execve closes the grandchild's write end, while a
  // failed one writes its errno into it.
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      // When open returns 0, standard input was closed and /dev/null already takes its place.
      const int in = ::open("/dev/null", O_RDONLY);
      if (in > 0) {
        ::dup2(in, 0);
        ::close(in);
      }
      ::execve(program.c_str(), raw.data(), env.data());
      const int error = errno;
      [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  ::close(report[1]);
  int status = 0;
  // Collects the middle child, which exits 1 when the second fork failed and 0 when it succeeded.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  // Blocks until every write end is closed; reading zero bytes means the exec succeeded.
  while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}


namespace {

struct SpawnOptions {
  bool searchPath = false;
  bool discardOutput = false;
  bool ownGroup = false;
  const std::vector<std::string>* environment = nullptr;
};

// Every child of this process starts here (StartDetached's grandchild
// aside, which execs after two forks), with the one child environment.
std::optional<int> Spawn(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& o,
                         int* startError) {
  std::vector<std::string> argv = Argv(program, args);
  std::vector<char*> raw = Pointers(argv);
  std::vector<char*> env = ChildEnvironment(o.environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (o.discardOutput) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (o.ownGroup) {
    // Process group 0 makes the child lead a group of its own, so kill(-pid) also reaches whatever
    // it starts.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = 0;
  // posix_spawnp searches PATH. Its error number is what startError receives.
  const int rc = o.searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attr, raw.data(), env.data())
                              : posix_spawn(&pid, program.c_str(), &actions, &attr, raw.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (startError) *startError = rc;
  if (rc != 0) return std::nullopt;
  return pid;
}

// The exit code of a collected status: -1 for a signal.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

std::optional<int> StartProcess(const std::string& program, const std::vector<std::string>& args,
                                const StartOptions& options) {
  const auto pid = Spawn(program, args, {false, options.discardOutput, options.ownGroup, &options.environment}, nullptr);
  if (pid) Children()[*pid] = std::nullopt;
  return pid;
}

void EndProcess(int pid) {
  auto it = Children().find(pid);
  if (it == Children().end() || it->second) return;
  ::kill(::getpgid(pid) == pid ? -pid : pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  it->second = -1;
}

// Waits in slices of 20 ms on the process's handle, so that an end, the
// limit and the caller's question are each seen within one slice.
std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& args, int* error,
                              const Waiting& waiting) {
  int ignored = 0;
  if (!error) error = &ignored;
  // PATH is searched only for a bare name such as "update-mime-database". Output is discarded and
  // the tool gets its own group.
  const auto pid = Spawn(program, args, {program.find('/') == std::string::npos, true, true, nullptr}, error);
  if (!pid) return std::nullopt;
  // When pidfd_open fails, the handle is negative and the poll below only sleeps for the slice.
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0));
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    pid_t r;
    while ((r = ::waitpid(*pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r != 0) break;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const bool late = spent >= waiting.limit;
    // A time-out, a non-zero EndSignal or keepWaiting returning false each kill the tool's whole
    // group and reap it before ETIMEDOUT or ECANCELED is reported.
    if (late || shellapi::EndSignal() != 0 || (waiting.keepWaiting && !waiting.keepWaiting())) {
      ::kill(-*pid, SIGKILL);
      while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (handle >= 0) ::close(handle);
      *error = late ? ETIMEDOUT : ECANCELED;
      return std::nullopt;
    }
    const auto left = waiting.limit - spent;
    pollfd p{handle, POLLIN, 0};
    ::poll(handle >= 0 ? &p : nullptr, handle >= 0 ? 1 : 0, static_cast<int>(std::min<long long>(left.count(), 20)));
  }
  if (handle >= 0) ::close(handle);
  *error = 0;
  return ExitCode(status);
}

bool ProcessRunning(int pid) {
  auto it = Children().find(pid);
  if (it == Children().end()) return false;
  if (it->second) return false;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return true;
  // Once waitpid returns the pid, the exit code is kept, with -1 for a signal. A waitpid error
  // also records -1, so the pid is never asked about again.
  it->second = r == pid ? ExitCode(status) : -1;
  return false;
}

std::optional<int> ProcessExitCode(int pid) {
  // Returns nullopt both for a running child and for a pid that StartProcess never recorded.
  if (ProcessRunning(pid)) return std::nullopt;
  auto it = Children().find(pid);
  if (it == Children().end()) return std::nullopt;
  return it->second;
}

}  // namespace winshell
