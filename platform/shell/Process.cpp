#include "platform/shell/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

extern char** environ;

namespace winshell {

namespace {

// Children started here: running (empty) or their exit code.
std::map<int, std::optional<int>>& Children() {
  static std::map<int, std::optional<int>> children;
  return children;
}

std::vector<std::string> Argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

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

// The environment a started program gets: this one without those entries.
std::vector<char*> ChildEnvironment() {
  std::vector<char*> env;
  const auto& own = OwnEntries();
  for (char** e = environ; *e; ++e)
    if (std::find(own.begin(), own.end(), *e) == own.end()) env.push_back(*e);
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
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

namespace {

// Every child of this process starts here (StartDetached's grandchild
// aside, which execs after two forks), with the one child environment.
std::optional<int> Spawn(const std::string& program, const std::vector<std::string>& args, bool searchPath,
                         bool discardOutput, int* startError) {
  std::vector<std::string> argv = Argv(program, args);
  std::vector<char*> raw = Pointers(argv);
  std::vector<char*> env = ChildEnvironment();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (discardOutput) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, raw.data(), env.data())
                            : posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (startError) *startError = rc;
  if (rc != 0) return std::nullopt;
  return pid;
}

}  // namespace

std::optional<int> StartProcess(const std::string& program, const std::vector<std::string>& args) {
  const auto pid = Spawn(program, args, false, false, nullptr);
  if (pid) Children()[*pid] = std::nullopt;
  return pid;
}

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& args, int* startError) {
  const auto pid = Spawn(program, args, program.find('/') == std::string::npos, true, startError);
  if (!pid) return std::nullopt;
  int status = 0;
  while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  it->second = r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

std::optional<int> ProcessExitCode(int pid) {
  if (ProcessRunning(pid)) return std::nullopt;
  auto it = Children().find(pid);
  if (it == Children().end()) return std::nullopt;
  return it->second;
}

}  // namespace winshell
