#include "installer/setup/DriverPreparation.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer/setup/SetupState.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/shell/Process.h"
#include "platform/text/Strings.h"

namespace pkstub {

std::chrono::milliseconds DriverPreparation::limit{8000};
bool DriverPreparation::endWithThePage = true;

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
// cache folder (an absolute XDG_CACHE_HOME, else ~/.cache), named
// explicitly before the home changes; empty when there is none.
std::string CacheHome() { return winfs::XdgFolder("XDG_CACHE_HOME", ".cache").string(); }

// The limit as timeout(1) takes it: seconds with three decimals.
std::string Seconds(std::chrono::milliseconds limit) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(limit.count() / 1000),
                static_cast<long long>(limit.count() % 1000));
  return text;
}

}  // namespace

DriverPreparation::DriverPreparation(const SetupState& s) {
  const auto [program, project] = ProgramAndProject(s);
  start(program, project);
}

DriverPreparation::DriverPreparation(const std::string& program, const std::string& project) {
  start(program, project);
}

// Started in a process group of its own through a shell that holds it to
// the limit (timeout) and then removes the private folder: so the folder
// goes whichever way the setup ends, a kill of the setup included.
void DriverPreparation::start(const std::string& program, const std::string& project) {
  if (const char* off = std::getenv("KV_DRIVER_PREPARATION"); off && std::strcmp(off, "off") == 0) return;
  const std::string cache = CacheHome();
  if (program.empty() || cache.empty()) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kvsetup-prepare-XXXXXX";
  if (!::mkdtemp(pattern.data())) return;
  folder_ = pattern;
  const std::string own = folder_.string();
  winshell::StartOptions options;
  options.ownGroup = true;
  options.discardOutput = true;
  options.environment = {"HOME=" + own, "KV_USER_BASE=" + own, "XDG_CONFIG_HOME=" + own + "/config",
                         "XDG_DATA_HOME=" + own + "/data", "XDG_CACHE_HOME=" + cache, "KV_BACKEND=headless",
                         "KV_SCREENSHOT=" + own + "/first.bmp", "KV_SCREENSHOT_FRAMES=1"};
  // Unset in the child: the installer's own registry and start-up switches.
  for (const char* unset : {"KV_REGISTRY_FILE", "KV_STARTUP_TRACE", "KV_STARTUP"}) options.environment.push_back(unset);
  const auto pid = winshell::StartProcess(
      "/bin/sh",
      {"-c", "timeout --foreground -s KILL \"$0\" \"$1\" \"$2\"; rm -rf -- \"$3\"", Seconds(limit), program,
       project, own},
      options);
  if (pid) pid_ = *pid;
  else Remove();
  deadline_ = std::chrono::steady_clock::now() + limit;
}

void DriverPreparation::Remove() {
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
  folder_.clear();
}

void DriverPreparation::end() {
  if (!endWithThePage) return;
  if (pid_ > 0) winshell::EndProcess(pid_);
  pid_ = 0;
  Remove();
}

void DriverPreparation::release() {
  pid_ = 0;
  folder_.clear();
}

// Waits on the process's handle, not in slices: it ends the wait as soon as
// the preparation ends.
DriverPreparation::~DriverPreparation() {
  if (pid_ > 0) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    pollfd p{handle, POLLIN, 0};
    if (handle >= 0 && left.count() > 0) ::poll(&p, 1, static_cast<int>(left.count()));
    if (handle >= 0) ::close(handle);
    winshell::EndProcess(pid_);
  }
  Remove();
}

}  // namespace pkstub
