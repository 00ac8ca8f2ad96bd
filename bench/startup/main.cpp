// Start-up benchmark: the main program (Zimview, beside this program, started
// from a copy laid out as the installer lays it: the executable and the
// libraries beside it without debug information) started on the demo house and on a 300k-triangle house, each on a private user base
// with the language chosen, on a private Xvfb display at 1280 x 1024 (or
// $KV_BENCH_DISPLAY). The program reports its milestones through
// KV_STARTUP_TRACE; the furnishing question (the one window besides the main
// window) is answered with the Return key (xdotool), loading the furniture,
// as soon as it is shown. Measured from just before the exec
// to the first presented frame that shows the house, less the time the
// question stood (until the program received the key), with the CPU time
// the process used up to then, and how long the renderer's preparation took
// from the driver loaded to its shaders made. First cold
// starts of the demo house (the program's files dropped from the page
// cache, no shader cache), each followed by a first start after install
// (the shader cache filled by the installer's finish step, the files in the
// page cache as the installer has just written them; then once more with
// the question answered 300 ms after it showed, as the quickest person
// does, while the first answers it at once) and by the floor
// program bench_startup_floor (an X11 window, EGL on the software driver,
// and the demo house's first frame replayed as the renderer drew it, read
// back and put on the window) cold (its file dropped, no shader cache) and
// then with its cache filled (its file in the page cache from the cold
// run), all printed against the floor. The frame the floor replays is
// recorded before the runs by a start of the program that is not timed
// (KV_FRAME_DUMP), and the floor's picture is compared with the program's
// view read off the screen (KV_BENCH_FRAMES=DIR keeps both as PPM files and
// the record); a floor that does not show the program's frame fails the
// run. Then warm ones of both houses interleaved; the
// median of each printed, with the load average of every run. Each start's
// and each floor run's page faults are printed beside what a fault on fresh
// memory costs here (probed before each cold start): thousands of faults
// are most of a start on a machine where a fault is dear. Then, with
// the program running on: its resident memory and the processes below it a
// while after the demo house's first frame (no page shown); and starts
// without a project, the portal served on loopback: when the start page is
// requested, and when the news list is (asked for once the page has come).
//   bench_startup [runs] [first]
// "first": only the cold starts, the first starts after install and the
// floor (for comparing builds in turns).
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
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

#include <httplib.h>

#include <atomic>
#include <functional>
#include <thread>

#include "BenchHouses.h"
#include "Xvfb.h"
#include "bench/portal_engine/ProcessTree.h"
#include "installer/setup/DriverPreparation.h"
#include "platform/registry/Registry.h"

// Last: Xlib's macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainWindow = "3D-Zimmerix";
constexpr double kTargetMs[2] = {200, 1000};
constexpr double kColdTargetMs = 200;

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

double CpuMs(const rusage& ru) {
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
         double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One milestone line of the program's trace: "<what> <ns> <CPU us> <detail>".
struct Milestone {
  std::string what, detail;
  long long ns = 0, cpuUs = 0;
};

bool NextMilestone(FILE* in, Milestone& m) {
  char line[1024];
  if (!in || !std::fgets(line, sizeof line, in)) return false;
  if (std::getenv("KV_BENCH_VERBOSE")) std::fprintf(stderr, "%s", line);
  std::istringstream s(line);
  m = Milestone{};
  s >> m.what >> m.ns >> m.cpuUs;
  std::getline(s >> std::ws, m.detail);
  return true;
}

// How long the quickest person takes to answer the furnishing question.
constexpr int kPersonsAnswerMs = 300;

struct StartResult {
  bool ok = false;
  double mainMs = 0, frameMs = 0, questionMs = 0;  // from the exec; questionMs: how long the question stood
  double cpuMs = 0;                                // process CPU at the frame
  double wholeCpuMs = 0;                           // whole process, to its end
  long faults = 0;                                 // page faults of the whole process
  double compileMs = 0;  // the renderer's preparation from the driver loaded to its shaders made
};

// answerAfterMs: 0 answers the question as soon as it shows; otherwise that
// long after it showed, as a person who reads it does.
StartResult StartOnce(const fs::path& program, const bench::BenchBase& base, const fs::path& project,
                      const std::string& display, int answerAfterMs = 0) {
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
  long long questionShown = 0, questionAnswered = 0, answerArrived = 0, driver = 0;
  for (Milestone m; NextMilestone(in, m);) {
    const std::string& what = m.what;
    const long long ns = m.ns;
    if (what == "driver") {
      driver = ns;
    } else if (what == "compiled" && driver) {
      r.compileMs = double(ns - driver) / 1e6;
    } else if (what == "main") {
      r.mainMs = double(ns - t0) / 1e6;
    } else if (what == "window" && m.detail != kMainWindow) {
      // The furnishing question (the only other window of a start); its
      // default button loads the furniture.
      questionShown = ns;
      if (answerAfterMs > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns + answerAfterMs * 1000000LL - NowNs()));
      bench::RunProgram({"env", "DISPLAY=" + display, "xdotool", "key", "Return"});
      questionAnswered = NowNs();
    } else if (what == "key" && questionShown != 0 && !answerArrived) {
      // The program's own time of the answer: what it did while xdotool
      // was still ending counts.
      answerArrived = ns;
    } else if (what == "frame") {
      r.frameMs = double(ns - t0) / 1e6;
      r.cpuMs = double(m.cpuUs) / 1e3;
      r.ok = questionAnswered != 0;
    }
  }
  if (in) std::fclose(in);
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  r.wholeCpuMs = CpuMs(ru);
  r.faults = ru.ru_minflt + ru.ru_majflt;
  r.questionMs = double((answerArrived ? answerArrived : questionAnswered) - questionShown) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.ok = false;
  return r;
}

// The program with the demo house and no page, 3 s after its first frame:
// its resident memory and the processes below it.
void MemoryWithTheHouse(const fs::path& program, const bench::BenchBase& base, const std::string& display) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    bench::ExecMainProgram(program, base, base.demo, display, fds[1], true);
  }
  ::close(fds[1]);
  FILE* in = ::fdopen(fds[0], "r");
  for (Milestone m; NextMilestone(in, m) && m.what != "view";)
    if (m.what == "window" && m.detail != kMainWindow)
      bench::RunProgram({"env", "DISPLAY=" + display, "xdotool", "key", "Return"});
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long childKb = 0;
  std::string names;
  const auto below = bench::ProcessesBelow(pid);
  for (const auto& [child, name] : below) {
    childKb += bench::KbOf(child, "status", "VmRSS:");
    names += " " + name;
  }
  std::printf("demo house, no page: RSS %.0f MB; %zu processes below it%s%s (%.0f MB)\n",
              double(bench::KbOf(pid, "status", "VmRSS:")) / 1024, below.size(), below.empty() ? "" : ":",
              names.c_str(), double(childKb) / 1024);
  ::kill(pid, SIGTERM);
  if (in) std::fclose(in);
  ::waitpid(pid, nullptr, 0);
}

// Names the portal's address in the base's registry, where the program
// reads it at its start; false when it cannot be written.
bool SetPortalAddress(const bench::BenchBase& base, const std::string& address) {
  // In a child: the registry's store follows the environment of its first use.
  const pid_t pid = ::fork();
  if (pid == 0) {
    bench::UseBase(base);
    winreg::HKEY key = 0;
    if (winreg::RegCreateKeyEx(winreg::HKEY_CURRENT_USER, "Software\\KEVOR\\3D Zimmerix\\Zimview", 0, "", 0,
                               winreg::KEY_ALL_ACCESS, nullptr, &key, nullptr) != winreg::ERROR_SUCCESS)
      ::_exit(1);
    const winreg::LONG rc = winreg::RegSetValueEx(key, "PortalAddress", 0, winreg::REG_SZ,
                                          reinterpret_cast<const uint8_t*>(address.c_str()),
                                          static_cast<uint32_t>(address.size() + 1));
    winreg::RegCloseKey(key);
    ::_exit(rc == winreg::ERROR_SUCCESS ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


// The portal on loopback: a start page and a news list, the time each was
// last asked for.
struct LoopbackPortal {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::atomic<long long> page{0}, news{0};
  LoopbackPortal() {
    server.Get("/index.php4", [this](const httplib::Request& req, httplib::Response& res) {
      if (req.get_param_value("modul") == "290") {
        news = NowNs();
        res.set_content("Neue H\xE4user\r\nhttp://127.0.0.1/\r\n", "text/plain");
        return;
      }
      page = NowNs();
      res.set_content("<html><body><h1>Portal</h1><p>Start</p></body></html>", "text/html");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~LoopbackPortal() {
    server.stop();
    thread.join();
  }
};

// A start without a project: ms from the exec to the start page's request
// and to the news list's; 0 for what did not come within 30 s.
std::pair<double, double> FirstPage(const fs::path& program, const bench::BenchBase& base, const std::string& display,
                                    LoopbackPortal& portal) {
  portal.page = 0;
  portal.news = 0;
  const long long t0 = NowNs();
  const pid_t pid = ::fork();
  if (pid == 0) bench::ExecMainProgram(program, base, "", display, -1, true);
  const long long end = t0 + 30'000'000'000LL;
  while (portal.news == 0 && NowNs() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  const auto ms = [t0](long long t) { return t ? double(t - t0) / 1e6 : 0.0; };
  return {ms(portal.page), ms(portal.news)};
}

// A cold start: the program's files (its folder: executable, libraries,
// data) out of the page cache and no shader cache (other caches, such as
// the fonts', stay as a person's would).
// A file, or every file below a folder, out of the page cache.
void DropFromPageCache(const fs::path& where) {
  const auto drop = [](const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  };
  std::error_code ec;
  if (fs::is_regular_file(where, ec)) return drop(where);
  for (const auto& e : fs::recursive_directory_iterator(where, ec))
    if (e.is_regular_file(ec)) drop(e.path());
}

void EmptyShaderCache(const fs::path& cacheHome) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(cacheHome, ec))
    if (e.path().filename().string().starts_with("mesa_shader_cache")) fs::remove_all(e.path(), ec);
}

void MakeCold(const fs::path& programFolder, const bench::BenchBase& base) {
  DropFromPageCache(programFolder);
  EmptyShaderCache(base.folder / "cache");
}

// A run of the floor program: ms from the exec to its presented frame (0
// when it failed), its CPU time and page faults to its end.
struct FloorResult {
  double ms = 0, cpuMs = 0;
  long faults = 0;
};

// A picture as 0x00RRGGBB words, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// Part of the screen of `display`; empty when it cannot be read.
Picture ReadScreen(const std::string& display, int left, int top, int width, int height) {
  Picture p;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return p;
  if (XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, unsigned(width), unsigned(height), AllPlanes,
                                ZPixmap)) {
    p.width = width, p.height = height;
    for (int y = 0; y < height; ++y)
      for (int c = 0; c < width; ++c) p.pixels.push_back(uint32_t(XGetPixel(image, c, y)) & 0xFFFFFFu);
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return p;
}

// A binary PPM (as the floor writes it); empty when it cannot be read.
Picture ReadPpm(const fs::path& path) {
  Picture p;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return p;
  int w = 0, h = 0, max = 0;
  if (std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && std::fgetc(f) != EOF && w > 0 && h > 0 && max == 255) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    if (std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size()) {
      p.width = w, p.height = h;
      for (size_t i = 0; i < rgb.size(); i += 3) p.pixels.push_back(uint32_t(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    }
  }
  std::fclose(f);
  return p;
}

void WritePpm(const Picture& p, const fs::path& path) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fprintf(f, "P6\n%d %d\n255\n", p.width, p.height);
    for (const uint32_t v : p.pixels) {
      const uint8_t rgb[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  }
}

// The demo house's first frame kept for the floor: the program started once
// (not timed) with KV_FRAME_DUMP naming `record`, staying on after its first
// frame; its 3D view read off the screen. Empty when it did not come.
Picture RecordFirstFrame(const fs::path& program, const bench::BenchBase& base, const std::string& display,
                         const fs::path& record) {
  Picture view;
  int fds[2];
  if (::pipe(fds) != 0) return view;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::setenv("KV_FRAME_DUMP", record.c_str(), 1);
    bench::ExecMainProgram(program, base, base.demo, display, fds[1], true);
  }
  ::close(fds[1]);
  FILE* in = ::fdopen(fds[0], "r");
  for (Milestone m; NextMilestone(in, m);) {
    if (m.what == "window" && m.detail != kMainWindow)
      bench::RunProgram({"env", "DISPLAY=" + display, "xdotool", "key", "Return"});
    int left = 0, top = 0, width = 0, height = 0;
    if (m.what == "view" && std::sscanf(m.detail.c_str(), "%d %d %d %d", &left, &top, &width, &height) == 4) {
      view = ReadScreen(display, left, top, width, height);
      break;
    }
  }
  ::kill(pid, SIGTERM);
  if (in) std::fclose(in);
  ::waitpid(pid, nullptr, 0);
  return view;
}

// The floor's frame against the program's: how many pixels differ by more
// than 2 levels in a channel, and the largest difference (the program's
// caption over the view's corner is text the floor does not draw). Both
// pictures and the record are kept in $KV_BENCH_FRAMES when it is set. False when the
// floor's picture is missing or of another size, or more than 0.1 % differ.
bool FloorMatchesProgram(const Picture& program, const fs::path& floorPicture) {
  const Picture floor = ReadPpm(floorPicture);
  if (const char* keep = std::getenv("KV_BENCH_FRAMES")) {
    WritePpm(program, fs::path(keep) / "program-view.ppm");
    WritePpm(floor, fs::path(keep) / "floor.ppm");
  }
  if (floor.pixels.empty() || floor.width != program.width || floor.height != program.height) {
    std::printf("floor's frame: %dx%d, the program's view %dx%d: not the same frame\n", floor.width, floor.height,
                program.width, program.height);
    return false;
  }
  size_t differ = 0;
  int largest = 0;
  for (size_t i = 0; i < floor.pixels.size(); ++i) {
    int d = 0;
    for (int shift : {0, 8, 16})
      d = std::max(d, std::abs(int((floor.pixels[i] >> shift) & 0xFF) - int((program.pixels[i] >> shift) & 0xFF)));
    differ += d > 2;
    largest = std::max(largest, d);
  }
  const bool same = differ * 1000 <= floor.pixels.size();
  std::printf("floor's frame against the program's first frame (%dx%d): %zu pixels differ by more than 2 levels, "
              "largest difference %d%s\n",
              floor.width, floor.height, differ, largest, same ? "" : " FAILED");
  return same;
}

// The floor program (beside this one) started on the display with its own
// shader cache, replaying `record`; with `picture`, it writes what it showed there.
FloorResult FloorOnce(const fs::path& floor, const fs::path& cacheHome, const std::string& display,
                      const fs::path& record, const fs::path& picture = {}) {
  FloorResult r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  const long long t0 = NowNs();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], 1);
    ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (picture.empty())
      ::execl(floor.c_str(), floor.c_str(), record.c_str(), static_cast<char*>(nullptr));
    else
      ::execl(floor.c_str(), floor.c_str(), record.c_str(), picture.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  FILE* in = ::fdopen(fds[0], "r");
  long long frame = 0;
  if (in && std::fscanf(in, "frame %lld", &frame) != 1) frame = 0;
  if (in) std::fclose(in);
  int status = 0;
  rusage ru{};
  ::wait4(pid, &status, 0, &ru);
  r.cpuMs = CpuMs(ru);
  r.faults = ru.ru_minflt + ru.ru_majflt;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && frame != 0) r.ms = double(frame - t0) / 1e6;
  return r;
}

// The frame the floor replays recorded into `record` (its folder the
// bench's), and the floor's picture of it compared with the program's view
// (`matches`); false when the program's frame could not be recorded.
bool RecordFloorFrame(const fs::path& program, const bench::BenchBase& base, const std::string& display,
                      const fs::path& floor, const fs::path& record, bool& matches) {
  const Picture programView = RecordFirstFrame(program, base, display, record);
  if (programView.pixels.empty()) return false;
  const fs::path folder = record.parent_path();
  FloorOnce(floor, folder / "check-cache", display, record, folder / "floor.ppm");
  if (const char* keep = std::getenv("KV_BENCH_FRAMES")) {
    std::error_code ec;
    fs::copy_file(record, fs::path(keep) / record.filename(), fs::copy_options::overwrite_existing, ec);
  }
  matches = FloorMatchesProgram(programView, folder / "floor.ppm");
  return true;
}

// What a page fault on fresh memory costs on this machine, in us: a child
// touches 16 MB of fresh anonymous memory one 4 KB page at a time. A start
// takes thousands of faults (the driver's library relocated, its heaps and
// framebuffers), so this cost moves the floor and the program alike; on a
// virtual machine it can be many times what it is on bare hardware.
double FaultCostUs() {
  int fds[2];
  if (::pipe(fds) != 0) return 0;
  const pid_t pid = ::fork();
  if (pid == 0) {
    constexpr size_t kBytes = size_t{16} << 20, kPage = 4096;
    void* m = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    double us = 0;
    if (m != MAP_FAILED) {
      ::madvise(m, kBytes, MADV_NOHUGEPAGE);
      auto* bytes = static_cast<volatile char*>(m);
      const long long t0 = NowNs();
      for (size_t at = 0; at < kBytes; at += kPage) bytes[at] = 1;
      us = double(NowNs() - t0) / 1e3 / double(kBytes / kPage);
    }
    [[maybe_unused]] const ssize_t n = ::write(fds[1], &us, sizeof us);
    ::_exit(0);
  }
  ::close(fds[1]);
  double us = 0;
  if (pid < 0 || ::read(fds[0], &us, sizeof us) != sizeof us) us = 0;
  ::close(fds[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return us;
}

struct Spread {
  double median = 0, low = 0, high = 0;
  size_t under200 = 0, n = 0;
};

Spread SpreadOf(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.low = v.front();
  s.high = v.back();
  s.n = v.size();
  s.under200 = size_t(std::count_if(v.begin(), v.end(), [](double ms) { return ms < 200; }));
  return s;
}

// The program as the installer lays it down: the executable and every
// library beside it, without debug information (the installer packs
// stripped copies). The build's own copies carry it, and a cold start reads
// more of them. Empty (and a message) when a copy cannot be made.
fs::path InstalledCopy(const fs::path& program, const fs::path& folder) {
  std::error_code ec;
  const fs::path into = folder / "program";
  fs::create_directories(into, ec);
  std::vector<fs::path> files{program};
  for (const auto& e : fs::directory_iterator(program.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file(ec) && name.starts_with("lib") && name.ends_with(".so")) files.push_back(e.path());
  }
  for (const fs::path& f : files)
    if (bench::RunProgram({"strip", "--strip-debug", "-o", (into / f.filename()).string(), f.string()}) != 0) {
      std::printf("cannot make a stripped copy of %s\n", f.c_str());
      return {};
    }
  return into / program.filename();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 5;
  const bool firstOnly = argc > 2 && std::string(argv[2]) == "first";
  const fs::path built = bench::MainProgramBeside();
  if (built.empty()) return 1;
  const auto made = bench::NewBenchBase("startup");
  if (!made) return 1;
  const bench::BenchBase& base = *made;
  const fs::path program = InstalledCopy(built, base.folder);
  if (program.empty()) return 1;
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
                "the frame, %.0f ms whole, %ld page faults, shaders %.0f ms, load %.1f%s\n",
                name, kind, run, r.mainMs, r.frameMs - r.questionMs, r.questionMs, r.cpuMs, r.wholeCpuMs,
                r.faults, r.compileMs, LoadAverage(), r.ok ? "" : " FAILED");
    failed |= !r.ok;
    return r.frameMs - r.questionMs;
  };
  // Cold starts of the demo house, and in turns with them the first start
  // after install: the shader cache emptied, then filled
  // by the installer's finish step (its preparation of the driver), the
  // program's files left in the page cache, where the installer that has
  // just written them leaves them. Beside it and in turns, the floor program
  // cold (its own empty cache, its file dropped) and with its cache filled,
  // its file in the page cache as the program's are.
  const fs::path floor = built.parent_path() / "bench_startup_floor";
  const fs::path floorCache = folder / "floor-cache";
  std::vector<double> prepared, preparedPaced, floorCold, floorWarm, preparing, faultUs;
  std::vector<double> faults[2], floorFaults[2], floorCpu[2];  // [0] after install / cache filled, [1] cold
  ::setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  const fs::path record = folder / "first-frame.rec";
  bool floorMatches = false;
  if (!RecordFloorFrame(program, base, display, floor, record, floorMatches)) {
    std::printf("the program's first frame could not be recorded\n");
    return 1;
  }
  failed |= !floorMatches;
  for (int i = 0; i < runs; ++i) {
    faultUs.push_back(FaultCostUs());
    MakeCold(program.parent_path(), base);
    const StartResult c = StartOnce(program, base, projects[0], display);
    cold.push_back(report(names[0], "cold ", i + 1, c));
    faults[1].push_back(double(c.faults));
    MakeCold(program.parent_path(), base);
    const long long p0 = NowNs();
    { const pkstub::DriverPreparation preparation(program.string(), base.demo.string()); }
    preparing.push_back(double(NowNs() - p0) / 1e6);
    const StartResult a = StartOnce(program, base, projects[0], display);
    prepared.push_back(report(names[0], "after install ", i + 1, a));
    faults[0].push_back(double(a.faults));
    // Again, the question answered at a person's pace.
    MakeCold(program.parent_path(), base);
    { const pkstub::DriverPreparation preparation(program.string(), base.demo.string()); }
    const StartResult paced = StartOnce(program, base, projects[0], display, kPersonsAnswerMs);
    preparedPaced.push_back(report(names[0], "after install, answered after 300 ms, ", i + 1, paced));
    EmptyShaderCache(floorCache);
    DropFromPageCache(floor);
    const FloorResult fc = FloorOnce(floor, floorCache, display, record),
                      fw = FloorOnce(floor, floorCache, display, record);
    floorCold.push_back(fc.ms);
    floorWarm.push_back(fw.ms);
    for (const auto& [k, f] : {std::pair{0, fw}, std::pair{1, fc}}) {
      floorFaults[k].push_back(double(f.faults));
      floorCpu[k].push_back(f.cpuMs);
    }
    std::printf("floor run %d: cold %.0f ms (CPU %.0f ms, %ld page faults), cache filled %.0f ms (CPU %.0f ms, %ld page "
                "faults); the finish step's preparation took %.0f ms; a page fault %.1f us; load %.1f\n",
                i + 1, fc.ms, fc.cpuMs, fc.faults, fw.ms, fw.cpuMs, fw.faults, preparing.back(), faultUs.back(),
                LoadAverage());
    failed |= fc.ms == 0 || fw.ms == 0;
  }
  // The rest (warm starts, memory, the portal) unless only the first
  // starts were asked for.
  if (!firstOnly) {
    // Then one start of each house not counted (the files and libraries come
    // back into the page cache), then warm starts, the houses in turns.
    for (int warm = 0; warm < 2; ++warm) StartOnce(program, base, projects[warm], display);
    for (int i = 0; i < runs; ++i)
      for (int h = 0; h < 2; ++h) {
        const StartResult r = StartOnce(program, base, projects[h], display);
        frame[h].push_back(report(names[h], "", i + 1, r));
        cpu[h].push_back(r.cpuMs);
      }
    MemoryWithTheHouse(program, base, display);
    {
      LoopbackPortal portal;
      if (portal.port <= 0 || !SetPortalAddress(base, "http://127.0.0.1:" + std::to_string(portal.port))) {
        std::printf("portal: the loopback portal could not be set up\n");
        failed = true;
      } else {
        std::vector<double> page, news;
        for (int i = 0; i < runs; ++i) {
          const auto [p, n] = FirstPage(program, base, display, portal);
          std::printf("no project run %d: start page requested at %.0f ms, news list at %.0f ms, load %.1f\n", i + 1, p,
                      n, LoadAverage());
          failed |= p == 0 || n == 0;
          page.push_back(p);
          news.push_back(n);
        }
        std::printf("portal start page requested ms: %.0f\n", Median(page));
        std::printf("portal first page in (news list requested) ms: %.0f\n", Median(news));
      }
    }
  }
  const auto line = [](const char* what, const std::vector<double>& v) {
    const Spread sp = SpreadOf(v);
    std::printf("%s ms: median %.0f (%.0f-%.0f), %zu of %zu under 200 ms\n", what, sp.median, sp.low, sp.high,
                sp.under200, sp.n);
    return sp.median;
  };
  const double afterInstall = line("first start after install", prepared);
  const double afterInstallPaced = line("first start after install, the question answered after 300 ms", preparedPaced);
  const double coldStart = line("cold start, empty driver cache", cold);
  const double floorFilled = line("floor, driver cache filled", floorWarm);
  const double floorEmpty = line("floor, empty driver cache", floorCold);
  std::printf("finish step's preparation ms: median %.0f\n", Median(preparing));
  std::printf("first start after install against the floor with its cache filled: %.2f (target 1.3, under 110 ms)\n",
              afterInstall / floorFilled);
  std::printf("the same, the question answered after 300 ms (what a person waits for): %.2f\n",
              afterInstallPaced / floorFilled);
  std::printf("cold start against the cold floor: %.2f (target 1.3, under 150 ms)\n", coldStart / floorEmpty);
  std::printf("page faults: after install %.0f, cold %.0f; floor cache filled %.0f (CPU %.0f ms), cold %.0f (CPU %.0f "
              "ms); a page fault on fresh memory %.1f us (median)\n",
              Median(faults[0]), Median(faults[1]), Median(floorFaults[0]), Median(floorCpu[0]),
              Median(floorFaults[1]), Median(floorCpu[1]), Median(faultUs));
  std::printf("demo house cold first frame ms: %.0f\n", Median(cold));
  if (!firstOnly) {
    double worst = Median(cold) / kColdTargetMs;
    for (int h = 0; h < 2; ++h) {
      const double m = Median(frame[h]);
      worst = std::max(worst, m / kTargetMs[h]);
      std::printf("%s first frame ms: %.0f\n", names[h], m);
      std::printf("%s CPU to first frame ms: %.0f\n", names[h], Median(cpu[h]));
    }
    std::printf("worst share of target (demo cold 200 ms, demo 200 ms, 300k 1000 ms): %.2f\n", worst);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return failed ? 1 : 0;
}
