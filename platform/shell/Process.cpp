#include "platform/shell/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace

std::optional<int> StartProcess(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  Children()[pid] = std::nullopt;
  return pid;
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
