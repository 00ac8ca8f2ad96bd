// The system's own archive installed by the install engine against the same
// files unpacked by tar from a tar.gz, each as a process of its own into a
// fresh private folder, in alternating rounds; prints every round, the
// medians and `ratio: X` (ours / tar, the worst case). Both sides are timed
// as whole processes, start and exit included. The install's fixed pauses
// (the engine's wait before it starts, on a virtual clock here) and the
// wizard's splash, which a person sits through, are printed apart and not
// counted.
//
// Four cases: the whole install (files, registry rows written to disk,
// self-registration of the control libraries, links, uninstall data); the
// same files alone (the profile without those rows: the work tar does);
// 100,000 small files in 1,000 folders; and 10,000 files in a tree 20
// folders deep (both made up here and packed by kvpack).
//
//   bench_installer [ARCHIVE] [ROUNDS]   (an archive named: that case alone;
//                                        "" for the four cases)
//   bench_installer --install ARCHIVE ROOT   (one install; used by the bench)
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
  const auto start = Clock::now();
  const win::TimePoint paused = win::Now();
  auto file = pkstub::ArchiveFile::Open(archivePath);
  if (!file) return 2;
  auto archive = pkstub::ReadSetupArchive(*file);
  if (archive.error != pkstub::ArchiveError::None) return 3;
  auto& s = pkstub::State();
  s.ArchivePath = winfs::ToWindows(stdfs::absolute(archivePath));
  s.InstallDir = "C:\\KEVOR";
  s.InstallerDataDir = "C:\\Anwendungsdaten\\KEVOR Installer";
  s.ManifestDir = s.InstallerDataDir + "\\Projects";
  s.profile = std::move(archive.profile);
  CollectingPage page;
  pkstub::InstallFiles(page);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // In-process time from the archive's open, then the pauses' virtual time.
  std::printf("%.3f %.3f\n", ms, static_cast<double>((win::Now() - paused).count()) / 1000.0);
  return 0;
}

// Runs a program to its end; the wall time in milliseconds, or -1. `cpu`:
// its processor time (user + system, with its threads and the children it
// waited for, as tar's gzip) in milliseconds.
double Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
           std::string* output = nullptr, bool quiet = false, double* cpu = nullptr) {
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
  } else if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const auto millis = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  if (cpu) *cpu = millis(usage.ru_utime) + millis(usage.ru_stime);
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

// The system's profile without what tar has no counterpart for: links,
// App Paths, association, self-registration and uninstall data.
bool WriteFilesOnlyProfile(const std::string& from, const std::string& to) {
  std::ifstream in(from);
  std::ofstream out(to);
  if (!in || !out) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line == "--link-name" || line == "--associate") {
      std::getline(in, line);  // and its value
      continue;
    }
    if (line == "--register" || line == "--links" || line == "--app-paths" || line == "--uninstall-info") continue;
    out << line << "\n";
  }
  return static_cast<bool>(out.flush());
}

// A profile of `count` small files of their own content (200 to 1,500
// bytes of text), file i in the folder folderOf(i), with its sources in
// `dir`; kvpack then packs it into `archive`.
bool PackGenerated(const stdfs::path& dir, size_t count, const std::function<std::string(size_t)>& folderOf,
                   const std::string& archive) {
  stdfs::create_directories(dir / "src");
  const std::string profile = (dir / "generated.profile").string();
  std::ofstream out(profile);
  out << "--title\nGenerated\n--setup-id\nGEN\n--component\nAlles\n--mandatory\n";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const std::string source = (dir / "src" / std::to_string(i)).string();
    text.clear();
    for (size_t line = 0; text.size() < 200 + (i * 37) % 1300; ++line)
      text += "file " + std::to_string(i) + ", line " + std::to_string(line) + ": " + folderOf(i) + "\n";
    std::ofstream(source, std::ios::binary) << text;
    out << "--file\n" << source << "\n--sub\n" << folderOf(i) << "\n--as\nfile" << i << ".txt\n";
  }
  out.close();
  const bool packed = out && Run({KV_PACKER, "@" + profile, archive}, {}, nullptr, true) >= 0;
  stdfs::remove_all(dir / "src");
  return packed;
}

// 100,000 small files, 100 in each of 1,000 folders.
std::string ManyFolder(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "folder%03zu", i % 1000);
  return name;
}

// 10,000 files in 50 chains of folders 20 deep, spread over every level.
std::string DeepFolder(size_t i) {
  const size_t chain = i % 50, depth = 1 + (i / 50) % 20;
  std::string sub = "tree" + std::to_string(chain);
  for (size_t d = 2; d <= depth; ++d) sub += "\\level" + std::to_string(d);
  return sub;
}

struct Case {
  std::string name;
  std::string archive;
};

// One case: the files one install puts on the drive, packed for tar, then
// alternating rounds. The ratio of the medians, or -1 on failure.
double RunCase(const Case& c, const std::string& self, const stdfs::path& work, int rounds) {
  const std::string reference = FreshFolder(work, "reference");
  if (Run({self, "--install", c.archive, reference}, {"KV_USER_BASE=" + reference}, nullptr, true) < 0) {
    std::fprintf(stderr, "the install failed\n");
    return -1;
  }
  const std::string tarball = (work / "system.tar.gz").string();
  if (Run({"tar", "-C", reference, "-czf", tarball, "c"}) < 0) return -1;
  size_t files = 0;
  const uint64_t bytes = TreeBytes(stdfs::path(reference) / "c", files);
  std::printf("%s: archive %s: %zu files, %llu bytes installed; tar.gz %llu bytes\n", c.name.c_str(),
              c.archive.c_str(), files, static_cast<unsigned long long>(bytes),
              static_cast<unsigned long long>(stdfs::file_size(tarball)));

  std::vector<double> ours, tars, oursCpu, tarsCpu;
  for (int r = 1; r <= rounds; ++r) {
    const std::string a = FreshFolder(work, "ours"), b = FreshFolder(work, "tar");
    std::string said;
    double cpu = 0, tarCpu = 0;
    const double wall = Run({self, "--install", c.archive, a}, {"KV_USER_BASE=" + a}, &said, false, &cpu);
    double inside = 0, pauses = 0;
    if (std::sscanf(said.c_str(), "%lf %lf", &inside, &pauses) != 2) return -1;
    const double t = Run({"tar", "-xzf", tarball, "-C", b}, {}, nullptr, false, &tarCpu);
    if (wall < 0 || t < 0) return -1;
    ours.push_back(wall);
    tars.push_back(t);
    oursCpu.push_back(cpu);
    tarsCpu.push_back(tarCpu);
    std::printf("%s round %d: install process %.1f ms (%.1f ms from the archive's open; processor %.1f ms), "
                "tar -xzf process %.1f ms (processor %.1f ms); not counted: the engine's pauses %.0f ms and the "
                "wizard's splash (2 x 1 s)\n",
                c.name.c_str(), r, wall, inside, cpu, t, tarCpu, pauses);
    stdfs::remove_all(a);
    stdfs::remove_all(b);
  }
  const double mo = Median(ours), mt = Median(tars);
  const double bo = *std::min_element(ours.begin(), ours.end()), bt = *std::min_element(tars.begin(), tars.end());
  const double co = Median(oursCpu), ct = Median(tarsCpu);
  std::printf("%s median: install %.1f ms, tar -xzf %.1f ms, ratio %.2f; best: %.1f ms, %.1f ms, ratio %.2f; "
              "processor time (median): %.1f ms, %.1f ms, ratio %.2f\n",
              c.name.c_str(), mo, mt, mo / mt, bo, bt, bo / bt, co, ct, co / ct);
  stdfs::remove_all(reference);
  stdfs::remove(tarball);
  return mo / mt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--install") return InstallOnce(argv[2]);

  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const std::string self = stdfs::canonical("/proc/self/exe").string();
  // Private folders beside each other, removed at the end.
  const stdfs::path work = FreshFolder(stdfs::temp_directory_path(), "kv-bench-installer");
  if (work.empty()) return 1;

  std::vector<Case> cases;
  if (argc > 1 && *argv[1]) {
    cases.push_back({"named", stdfs::absolute(argv[1]).string()});
  } else {
    cases.push_back({"whole install", KV_SYSTEM_ARCHIVE});
    const std::string profile = (work / "files.profile").string(), archive = (work / "FILES.BIN").string();
    if (!WriteFilesOnlyProfile(KV_SYSTEM_PROFILE, profile) ||
        Run({KV_PACKER, "@" + profile, archive}, {}, nullptr, true) < 0) {
      std::fprintf(stderr, "packing the files-only archive failed\n");
      return 1;
    }
    cases.push_back({"files only", archive});
    const std::string many = (work / "MANY.BIN").string(), deep = (work / "DEEP.BIN").string();
    if (!PackGenerated(work / "many", 100000, ManyFolder, many) ||
        !PackGenerated(work / "deep", 10000, DeepFolder, deep)) {
      std::fprintf(stderr, "packing the generated archives failed\n");
      return 1;
    }
    cases.push_back({"100000 files in 1000 folders", many});
    cases.push_back({"10000 files 20 deep", deep});
  }
  double worst = 0;
  for (const Case& c : cases) {
    const double ratio = RunCase(c, self, work, rounds);
    if (ratio < 0) return 1;
    worst = std::max(worst, ratio);
  }
  std::printf("ratio: %.2f\n", worst);
  stdfs::remove_all(work);
  return 0;
}
