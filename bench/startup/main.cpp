// Start-up benchmark: the main program (Zimview, beside this program) started
// on the demo house and on a 300k-triangle house, each on a private user base
// with the language chosen, on a private Xvfb display at 1280 x 1024 (or
// $KV_BENCH_DISPLAY). The program reports its milestones through
// KV_STARTUP_TRACE; the furnishing question (the one window besides the main
// window) is answered with the Return key (xdotool), loading the furniture,
// as soon as it is shown. Measured from just before the exec
// to the first presented frame that shows the house, less the time the
// question stood (until the program received the key), with the CPU time
// the process used up to then. First cold
// starts of the demo house (the program's files dropped from the page
// cache, no shader cache), then warm ones of both houses interleaved; the
// median of each printed, with the load average of every run.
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
constexpr double kTargetMs[2] = {200, 1000};
constexpr double kColdTargetMs = 300;

double LoadAverage() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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
    bench::ExecMainProgram(program, base, project, display, fds[1]);
  }
  ::close(fds[1]);
  FILE* in = ::fdopen(fds[0], "r");
  char line[1024];
  long long questionShown = 0, questionAnswered = 0, answerArrived = 0;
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
      bench::RunProgram({"env", "DISPLAY=" + display, "xdotool", "key", "Return"});
      questionAnswered = NowNs();
    } else if (what == "key" && questionShown != 0 && !answerArrived) {
      // The program's own time of the answer: what it did while xdotool
      // was still ending counts.
      answerArrived = ns;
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
  r.questionMs = double((answerArrived ? answerArrived : questionAnswered) - questionShown) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.ok = false;
  return r;
}

// A cold start: the program's files (its folder: executable, libraries,
// data) out of the page cache and no shader cache (other caches, such as
// the fonts', stay as a person's would).
void MakeCold(const fs::path& programFolder, const bench::BenchBase& base) {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(programFolder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  for (const auto& e : fs::directory_iterator(base.folder / "cache", ec))
    if (e.path().filename().string().starts_with("mesa_shader_cache")) fs::remove_all(e.path(), ec);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 5;
  const fs::path program = bench::MainProgramBeside();
  if (program.empty()) return 1;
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
  std::vector<double> frame[2], cpu[2], cold;
  bool failed = false;
  // The first frame less the time the question stood (a person's answer).
  const auto report = [&](const char* name, const char* kind, int run, const StartResult& r) {
    std::printf("%s %srun %d: main %.0f ms, first frame %.0f ms without the question (up %.0f ms), CPU %.0f ms to "
                "the frame, %.0f ms whole, load %.1f%s\n",
                name, kind, run, r.mainMs, r.frameMs - r.questionMs, r.questionMs, r.cpuMs, r.wholeCpuMs,
                LoadAverage(), r.ok ? "" : " FAILED");
    failed |= !r.ok;
    return r.frameMs - r.questionMs;
  };
  // Cold starts of the demo house, then one start of each not counted (the
  // files and libraries come back into the page cache), then warm starts,
  // the houses in turns.
  for (int i = 0; i < runs; ++i) {
    MakeCold(program.parent_path(), base);
    cold.push_back(report(names[0], "cold ", i + 1, StartOnce(program, base, projects[0], display)));
  }
  for (int warm = 0; warm < 2; ++warm) StartOnce(program, base, projects[warm], display);
  for (int i = 0; i < runs; ++i)
    for (int h = 0; h < 2; ++h) {
      const StartResult r = StartOnce(program, base, projects[h], display);
      frame[h].push_back(report(names[h], "", i + 1, r));
      cpu[h].push_back(r.cpuMs);
    }
  double worst = Median(cold) / kColdTargetMs;
  std::printf("demo house cold first frame ms: %.0f\n", Median(cold));
  for (int h = 0; h < 2; ++h) {
    const double m = Median(frame[h]);
    worst = std::max(worst, m / kTargetMs[h]);
    std::printf("%s first frame ms: %.0f\n", names[h], m);
    std::printf("%s CPU to first frame ms: %.0f\n", names[h], Median(cpu[h]));
  }
  std::printf("worst share of target (demo cold 300 ms, demo 200 ms, 300k 1000 ms): %.2f\n", worst);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return failed ? 1 : 0;
}
