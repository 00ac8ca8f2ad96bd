// Start-up benchmark: the main program (Zimview, beside this program) started
// on the demo house and on a 300k-triangle house, each on a private user base
// with the language chosen, on a private Xvfb display at 1280 x 1024 (or
// $KV_BENCH_DISPLAY). The program reports its milestones through
// KV_STARTUP_TRACE; the furnishing question (the one window besides the main
// window) is answered with the Return key (xdotool), loading the furniture,
// as soon as it is shown. Measured from just before the exec
// to the first presented frame that shows the house, with the CPU time the
// process used up to then. Runs interleaved, the median of each house printed.
//   bench_startup [runs]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchHouses.h"
#include "Xvfb.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainWindow = "3D-Zimmerix";
constexpr double kTargetMs[2] = {500, 1000};

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs a program to its end; its exit code, or -1.
int Run(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct StartResult {
  bool ok = false;
  double mainMs = 0, frameMs = 0, questionMs = 0;  // from the exec; questionMs: how long the question stood
  double cpuMs = 0;                                // process CPU at the frame
  double wholeCpuMs = 0;                           // whole process, to its end
};

StartResult StartOnce(const fs::path& program, const bench::BenchBase& base, const fs::path& project,
                      const std::string& display) {
  StartResult r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  const long long t0 = NowNs();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string b = base.folder.string();
    ::setenv("KV_USER_BASE", b.c_str(), 1);
    ::setenv("HOME", b.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (b + "/run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (b + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (b + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (b + "/cache").c_str(), 1);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("KV_TEST");
    ::setenv("KV_STARTUP_TRACE", std::to_string(fds[1]).c_str(), 1);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::execl(program.c_str(), program.c_str(), project.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  FILE* in = ::fdopen(fds[0], "r");
  char line[1024];
  long long questionShown = 0, questionAnswered = 0;
  while (in && std::fgets(line, sizeof line, in)) {
    std::istringstream s(line);
    std::string what, detail;
    long long ns = 0, cpuUs = 0;
    s >> what >> ns >> cpuUs;
    std::getline(s >> std::ws, detail);
    if (std::getenv("KV_BENCH_VERBOSE")) std::fprintf(stderr, "%s", line);
    if (what == "main") {
      r.mainMs = double(ns - t0) / 1e6;
    } else if (what == "window" && detail != kMainWindow) {
      // The furnishing question (the only other window of a start); its
      // default button loads the furniture.
      questionShown = ns;
      Run({"env", "DISPLAY=" + display, "xdotool", "key", "Return"});
      questionAnswered = NowNs();
    } else if (what == "frame") {
      r.frameMs = double(ns - t0) / 1e6;
      r.cpuMs = double(cpuUs) / 1e3;
      r.ok = questionAnswered != 0;
    }
  }
  if (in) std::fclose(in);
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  r.wholeCpuMs = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  r.questionMs = double(questionAnswered - questionShown) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.ok = false;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 5;
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "Zimview";
  if (!fs::exists(program)) {
    std::fprintf(stderr, "no Zimview beside this program\n");
    return 1;
  }
  const auto made = bench::NewBenchBase("startup");
  if (!made) return 1;
  const bench::BenchBase& base = *made;
  const fs::path folder = base.folder;
  bench::Xvfb xvfb;
  const std::string display = xvfb.Use();
  if (display.empty()) return 1;
  std::printf("display %s, %d runs a house, 300k house: %zu triangles more than the demo house\n", display.c_str(),
              runs, base.bigTriangles);
  const char* names[2] = {"demo house", "300k house"};
  const fs::path projects[2] = {base.demo, base.big};
  std::vector<double> frame[2], cpu[2];
  bool failed = false;
  // One start of each first, not counted: the files and libraries come into the page cache.
  for (int warm = 0; warm < 2; ++warm) StartOnce(program, base, projects[warm], display);
  for (int i = 0; i < runs; ++i)
    for (int h = 0; h < 2; ++h) {
      const StartResult r = StartOnce(program, base, projects[h], display);
      std::printf("%s run %d: main %.0f ms, first frame %.0f ms (question up %.0f ms), CPU %.0f ms to the frame, "
                  "%.0f ms whole%s\n",
                  names[h], i + 1, r.mainMs, r.frameMs, r.questionMs, r.cpuMs, r.wholeCpuMs, r.ok ? "" : " FAILED");
      failed |= !r.ok;
      frame[h].push_back(r.frameMs);
      cpu[h].push_back(r.cpuMs);
    }
  double worst = 0;
  for (int h = 0; h < 2; ++h) {
    const double m = Median(frame[h]);
    worst = std::max(worst, m / kTargetMs[h]);
    std::printf("%s first frame ms: %.0f\n", names[h], m);
    std::printf("%s CPU to first frame ms: %.0f\n", names[h], Median(cpu[h]));
  }
  std::printf("worst share of target (demo 500 ms, 300k 1000 ms): %.2f\n", worst);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return failed ? 1 : 0;
}
