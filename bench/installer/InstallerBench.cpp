// The system's own archive installed by the install engine against the same
// files unpacked by tar from a tar.gz, each as a process of its own into a
// fresh private folder, in alternating rounds; prints every round, the
// medians and `ratio: X` (ours / tar). Both sides are timed without their
// process start: the install inside its process, tar as its wall time less
// the wall time of `tar --version` (its start and exit).
//
//   bench_installer [ARCHIVE] [ROUNDS]
//   bench_installer --install ARCHIVE ROOT   (one install; used by the bench)
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/setup/InstallEngine.h"
#include "installer/setup/SetupArchive.h"
#include "installer/setup/SetupState.h"
#include "platform/fs/Paths.h"
#include "platform/win/Clock.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct CollectingPage : pkstub::InstallPage {
  int32_t AskError(const std::string&) override { return pkstub::kErrorCollect; }
};

// One install as the wizard runs it, the user base set to ROOT by the caller.
int InstallOnce(const std::string& archivePath) {
  win::UseVirtualClock();  // the engine's pauses are for the eye, not work
  setenv("APPDATA", "C:\\Anwendungsdaten", 1);
  auto file = pkstub::ArchiveFile::Open(archivePath);
  if (!file) return 2;
  auto archive = pkstub::ReadSetupArchive(*file);
  if (archive.error != pkstub::ArchiveError::None) return 3;
  auto& s = pkstub::State();
  s.ArchivePath = winfs::ToWindows(stdfs::absolute(archivePath));
  s.InstallDir = "C:\\KEVOR";
  s.InstallerDataDir = "C:\\Anwendungsdaten\\KEVOR Installer";
  s.ManifestDir = s.InstallerDataDir + "\\Projects";
  s.profile = archive.profile;
  CollectingPage page;
  const auto start = Clock::now();
  pkstub::InstallFiles(page);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("%.3f\n", ms);
  return 0;
}

// Runs a program to its end; the wall time in milliseconds, or -1.
double Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
           std::string* output = nullptr) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore(extraEnv);
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  std::vector<char*> env;
  for (auto& e : envStore) env.push_back(e.data());
  env.push_back(nullptr);
  int pipefd[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output && pipe(pipefd) == 0) {
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  }
  const auto start = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (pipefd[1] >= 0) close(pipefd[1]);
  if (rc != 0) return -1;
  if (output && pipefd[0] >= 0) {
    char buf[256];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

std::string FreshFolder(const stdfs::path& parent, const char* name) {
  std::string pattern = (parent / (std::string(name) + "-XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

uint64_t TreeBytes(const stdfs::path& dir, size_t& files) {
  uint64_t bytes = 0;
  for (auto& e : stdfs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) {
      ++files;
      bytes += e.file_size();
    }
  return bytes;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--install") return InstallOnce(argv[2]);

  const std::string archive = stdfs::absolute(argc > 1 ? argv[1] : KV_SYSTEM_ARCHIVE).string();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const std::string self = stdfs::canonical("/proc/self/exe").string();
  // Private folders beside each other, removed at the end.
  const stdfs::path work = FreshFolder(stdfs::temp_directory_path(), "kv-bench-installer");
  if (work.empty()) return 1;

  // The same files for tar: what one install puts on the drive.
  const std::string reference = FreshFolder(work, "reference");
  if (Run({self, "--install", archive, reference}, {"KV_USER_BASE=" + reference}) < 0) {
    std::fprintf(stderr, "the install failed\n");
    return 1;
  }
  const std::string tarball = (work / "system.tar.gz").string();
  if (Run({"tar", "-C", reference, "-czf", tarball, "c"}) < 0) return 1;
  size_t files = 0;
  const uint64_t bytes = TreeBytes(stdfs::path(reference) / "c", files);
  std::printf("archive %s: %zu files, %llu bytes installed; tar.gz %llu bytes\n", archive.c_str(), files,
              static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(stdfs::file_size(tarball)));

  std::vector<double> ours, tars;
  for (int r = 1; r <= rounds; ++r) {
    const std::string a = FreshFolder(work, "ours"), b = FreshFolder(work, "tar");
    std::string said;
    const double wall = Run({self, "--install", archive, a}, {"KV_USER_BASE=" + a}, &said);
    const double o = std::atof(said.c_str());
    const double t = Run({"tar", "-xzf", tarball, "-C", b}) - Run({"tar", "--version"}, {}, &said);
    if (wall < 0 || t < 0) return 1;
    ours.push_back(o);
    tars.push_back(t);
    std::printf("round %d: install %.1f ms (process %.1f ms), tar -xzf %.1f ms\n", r, o, wall, t);
    stdfs::remove_all(a);
    stdfs::remove_all(b);
  }
  const double mo = Median(ours), mt = Median(tars);
  std::printf("median: install %.1f ms, tar -xzf %.1f ms\n", mo, mt);
  std::printf("ratio: %.2f\n", mo / mt);
  stdfs::remove_all(work);
  return 0;
}
