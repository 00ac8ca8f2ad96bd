#include "installer/setup/DriverPreparation.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "installer/setup/SetupState.h"
#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"

extern char** environ;

namespace pkstub {

std::chrono::milliseconds DriverPreparation::limit{8000};

namespace {

namespace fs = std::filesystem;

bool EndsWithNoCase(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && text::UCase(s.substr(s.size() - end.size())) == text::UCase(end);
}

// The installed program that opens the project type, and an installed
// project of that type (Linux paths); empty when the install has no pair.
std::pair<std::string, std::string> ProgramAndProject(const SetupState& s) {
  std::string program, project;
  for (const SetupComponent& c : s.profile.components)
    for (const SetupFileEntry& e : c.files) {
      if (!program.empty() || !e.associate || e.className.empty() || !EndsWithNoCase(e.name, ".EXE")) continue;
      for (const InstalledFile& f : s.Installed)
        if (program.empty() && EndsWithNoCase(f.target, "\\" + e.name)) program = f.target;
      for (const InstalledFile& f : s.Installed)
        if (!program.empty() && project.empty() && EndsWithNoCase(f.target, "." + e.className)) project = f.target;
    }
  if (program.empty() || project.empty()) return {};
  return {winfs::Resolve(program).string(), winfs::Resolve(project).string()};
}

// The driver's cache stays where the user's programs find it: the user's
// cache folder, named explicitly before the home changes.
std::string CacheHome() {
  if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c) return c;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache";
}

}  // namespace

DriverPreparation::DriverPreparation(const SetupState& s) {
  const auto [program, project] = ProgramAndProject(s);
  start(program, project);
}

DriverPreparation::DriverPreparation(const std::string& program, const std::string& project) {
  start(program, project);
}

void DriverPreparation::start(const std::string& program, const std::string& project) {
  if (const char* off = std::getenv("KV_DRIVER_PREPARATION"); off && std::strcmp(off, "off") == 0) return;
  if (program.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvsetup-prepare-XXXXXX";
  if (!::mkdtemp(pattern.data())) return;
  folder_ = pattern;
  const std::string cache = CacheHome();
  std::vector<std::string> env;
  static const char* const kReplaced[] = {"HOME", "KV_USER_BASE", "KV_REGISTRY_FILE", "XDG_CONFIG_HOME",
                                          "XDG_DATA_HOME", "XDG_CACHE_HOME", "KV_BACKEND", "KV_SCREENSHOT",
                                          "KV_SCREENSHOT_FRAMES", "KV_STARTUP_TRACE", "KV_STARTUP"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const char* r : kReplaced) replaced |= name == r;
    if (!replaced) env.push_back(entry);
  }
  const std::string own = folder_.string();
  for (const std::string& e : {"HOME=" + own, "KV_USER_BASE=" + own, "XDG_CONFIG_HOME=" + own + "/config",
                               "XDG_DATA_HOME=" + own + "/data", "XDG_CACHE_HOME=" + cache,
                               std::string("KV_BACKEND=headless"), "KV_SCREENSHOT=" + own + "/first.bmp",
                               std::string("KV_SCREENSHOT_FRAMES=1")})
    env.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string programArg = program, projectArg = project;
  char* argv[] = {programArg.data(), projectArg.data(), nullptr};

  // Its own process group, ended whole at the limit; nothing to read, its
  // output dropped.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, &attr, argv, envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  deadline_ = std::chrono::steady_clock::now() + limit;
}

DriverPreparation::~DriverPreparation() {
  if (pid_ > 0) {
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline_) {
      ended = ::waitpid(pid_, nullptr, WNOHANG) != 0;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid_, SIGKILL);
    if (!ended) ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

}  // namespace pkstub
