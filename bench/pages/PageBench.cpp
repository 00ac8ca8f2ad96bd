// Hostile portal pages through the browser control at 1264 x 900, each in a
// process of its own: style sheets that import themselves or each other,
// background tiles at far positions, gradients with many stops, pages full
// of installer controls, a page that drips until its deadline. For each
// page: the CPU time and peak memory of its process from start to exit, and
// the times from navigation to the page laid out, its first paint and a
// page down. Not asserted: a case that runs over 60 s of CPU or 4 GB is
// stopped and marked so. A case name (or part of one) as argument runs only
// the matching cases; "--here NAME" runs the first matching case in this
// process (for a profiler). Last, the heap bytes one installer control takes
// on a form (the mean over 50); "memory" runs only that.
#include <dlfcn.h>
#include <httplib.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser/WebBrowser.h"
#include "platform/webengine/testing/PageServer.h"
#include "platform/forms/Framework.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
using webtest::Repeat;

struct Case {
  std::string name, path;
};

std::string Gradient(int stops) {
  std::string g = "linear-gradient(to bottom right";
  char stop[32];
  for (int i = 0; i < stops; ++i) {
    std::snprintf(stop, sizeof stop, ",#%02x%02x%02x", (i * 37) & 0xFF, (i * 11) & 0xFF, (i * 5) & 0xFF);
    g += stop;
  }
  return g + ")";
}

std::string Page(const std::string& head, const std::string& body) {
  return "<html><head>" + head + "</head><body style='margin:0'>" + body + "</body></html>";
}

const std::string kText = Repeat("<p>Ein Absatz Text auf einer feindlichen Seite.</p>", 100);

// Path -> (body, type) of every case's resources.
std::map<std::string, std::pair<std::string, std::string>> Resources() {
  std::map<std::string, std::pair<std::string, std::string>> r;
  const auto html = [&](const std::string& path, const std::string& body) { r[path] = {body, "text/html"}; };
  const auto css = [&](const std::string& path, const std::string& body) { r[path] = {body, "text/css"}; };
  css("/self.css", "@import url(self.css);\np{color:red}");
  html("/self.html", Page("<link rel=stylesheet href=self.css>", kText));
  const std::string mb = "/*" + std::string(1 << 20, 'x') + "*/";
  css("/a.css", "@import url(b.css); p{color:red}" + mb);
  css("/b.css", "@import url(a.css); p{color:blue}" + mb);
  html("/each.html", Page("<link rel=stylesheet href=a.css>", kText));
  r["/p.bmp"] = {webtest::Bmp(1, 1, [](int, int) { return 0x3060C0u; }), "image/bmp"};
  for (const char* at : {"-10000", "-2000000000", "0"})
    html(std::string("/tile") + at + ".html",
         Page("", "<div style='height:5000px;background:url(p.bmp) repeat;background-position:" + std::string(at) +
                      "px 0'>" + kText + "</div>"));
  for (int stops : {2000, 10000, 100000})
    html("/stops" + std::to_string(stops) + ".html",
         Page("", "<div style='height:5000px;background:" + Gradient(stops) + "'>" + kText + "</div>"));
  for (int n : {500, 2000})
    html("/objects" + std::to_string(n) + ".html",
         Page("", Repeat("<object classid='clsid:D6F1A2B3-5E7C-4A19-9B0D-2C8E4F6A7B31' width=200 height=100>"
                         "<param name=Project value=haus.zuv>Ohne Control</object>",
                         n)));
  return r;
}

const std::vector<Case> kCases = {
    {"sheet importing itself", "/self.html"},
    {"1 MB sheets importing each other", "/each.html"},
    {"1x1 tile at -10,000 px", "/tile-10000.html"},
    {"1x1 tile at -2,000,000,000 px", "/tile-2000000000.html"},
    {"1x1 tile over the page", "/tile0.html"},
    {"gradient, 2,000 stops", "/stops2000.html"},
    {"gradient, 10,000 stops", "/stops10000.html"},
    {"gradient, 100,000 stops", "/stops100000.html"},
    {"500 installer controls", "/objects500.html"},
    {"2,000 installer controls", "/objects2000.html"},
    {"page dripping to its deadline", "/drip.html"},
};

[[noreturn]] void Serve(int portPipe) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);  // goes with the benchmark
  httplib::Server svr;
  const auto resources = Resources();
  svr.Get(".*", [&](const httplib::Request& rq, httplib::Response& rs) {
    if (rq.path == "/drip.html") {
      // A byte every 3 s, for longer than any deadline.
      rs.set_chunked_content_provider("text/html", [](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          const std::string head = "<html><body><h1>Tropfen</h1>" + kText;
          return sink.write(head.data(), head.size());
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return offset < 100000 && sink.write("x", 1);
      });
      return;
    }
    const auto it = resources.find(rq.path);
    if (it == resources.end()) {
      rs.status = 404;
      return;
    }
    rs.set_content(it->second.first, it->second.second);
  });
  svr.set_keep_alive_max_count(1);
  const int port = svr.bind_to_any_port("127.0.0.1");
  if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
  close(portPipe);
  svr.listen_after_bind();
  _exit(0);
}

class Host : public forms::Form {
 public:
  Host() {
    SetBorderStyle(forms::vbBSNone);
    SetScaleMode(forms::vbPixels);
  }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One case, in the child: navigation to the page shown, the first paint, a
// page down. Writes its times to `out`.
[[noreturn]] void RunCase(const std::string& url, int out) {
  if (!::dlopen(KV_ZMRT_LIBRARY, RTLD_NOW | RTLD_GLOBAL)) _exit(3);
  forms::ResetFramework();
  // The virtual clock jumps to the next deadline once the loop has waited 2 s.
  win::SetFdGrace(std::chrono::seconds(2));
  auto host = forms::LoadForm<Host>();
  host->Move(0, 0, 1276 * 15, 900 * 15);
  host->Show();
  auto web = host->Add<browser::WebBrowser>("Browser");
  web->Move(0, 0, 1276, 900);
  bool done = false;
  web->NavigateComplete2.connect([&](const std::string&) { done = true; });
  web->NavigateError.connect([&](const std::string&, int32_t) { done = true; });
  const auto t0 = Clock::now();
  web->Navigate(url);
  while (!done || web->Busy())
    if (!win::DoEvents()) win::WaitForWork();
  const auto loaded = Clock::now();
  win::UpdateWindow(web->hWnd());
  const auto painted = Clock::now();
  win::SendMessage(web->hWnd(), win::WM_KEYDOWN, win::VK_NEXT, 0);
  win::UpdateWindow(web->hWnd());
  const auto paged = Clock::now();
  size_t controls = 0;
  for (const auto& site : web->PageObjects()) controls += site != nullptr;
  // What the page shows in the middle of the view, as a sign that it was drawn.
  const auto surface = win::GetWindowSurface(web->hWnd());
  const unsigned c = surface ? surface->GetPixel(640, 600) : 0;  // 0x00BBGGRR
  const unsigned pixel = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%.0f %.0f %.0f %zu %06x %s\n", Ms(loaded - t0), Ms(painted - loaded),
                              Ms(paged - painted), controls, pixel,
                              web->Notice().empty() ? "-" : web->Notice().c_str());
  if (write(out, line, static_cast<size_t>(n)) != n) _exit(2);
  _exit(0);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_BENCH_ASAN 1
#endif
#endif
#ifdef KV_BENCH_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
size_t HeapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
size_t HeapBytes() { return mallinfo2().uordblks; }
#endif

// Places 50 installer controls on a shown form, as a page places them.
[[noreturn]] void ControlMemory(int out) {
  if (!::dlopen(KV_ZMRT_LIBRARY, RTLD_NOW | RTLD_GLOBAL)) _exit(3);
  forms::ResetFramework();
  auto host = forms::LoadForm<Host>();
  host->Move(0, 0, 1276 * 15, 900 * 15);
  host->Show();
  std::vector<forms::ExtenderRef> sites;
  const auto place = [&] {
    sites.push_back(forms::PlaceUserControl(*host, "KV_ZMRT.TControl", "Object" + std::to_string(sites.size()), 0, 0,
                                            200, 100));
    win::UpdateWindow(host->hWnd());
    while (win::DoEvents()) {
    }
  };
  place();  // the first loads what all share
  const size_t before = HeapBytes();
  for (int i = 0; i < 50; ++i) place();
  const double each = (static_cast<double>(HeapBytes()) - static_cast<double>(before)) / 50;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%.0f\n", each);
  if (write(out, line, static_cast<size_t>(n)) != n) _exit(2);
  _exit(0);
}

long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool here = argc > 2 && std::string(argv[1]) == "--here";
  const std::string only = argc > 1 ? argv[here ? 2 : 1] : "";
  int ports[2];
  if (pipe(ports) != 0) return 1;
  const pid_t server = fork();
  if (server == 0) Serve(ports[1]);
  int port = 0;
  if (read(ports[0], &port, sizeof port) != sizeof port) return 1;
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  if (here) {
    for (const Case& c : kCases)
      if (c.name.find(only) != std::string::npos) RunCase(base + c.path, 1);
    return 1;
  }
  const std::filesystem::path users = std::filesystem::temp_directory_path() / ("bench_pages." + std::to_string(getpid()));
  std::printf("%-36s %8s %8s %9s %8s %8s %8s %8s  %6s  %s\n", "case", "cpu s", "wall s", "peak MB", "load ms",
              "paint ms", "down ms", "controls", "pixel", "notice");
  for (const Case& c : kCases) {
    if (!only.empty() && c.name.find(only) == std::string::npos) continue;
    std::filesystem::create_directories(users / "u");
    int result[2];
    if (pipe(result) != 0) return 1;
    const auto t0 = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
      close(result[0]);
      setenv("KV_USER_BASE", (users / "u").c_str(), 1);
      RunCase(base + c.path, result[1]);
    }
    close(result[1]);
    // Stopped at 60 s of CPU or 4 GB.
    std::string stopped;
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
      timespec cpu{};
      clockid_t clock;
      if (clock_getcpuclockid(child, &clock) == 0) clock_gettime(clock, &cpu);
      if (cpu.tv_sec >= 60 && stopped.empty()) stopped = "stopped after 60 s of CPU";
      if (RssKb(child) > (4L << 20) && stopped.empty()) stopped = "stopped at 4 GB";
      if (!stopped.empty()) kill(child, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    char line[512] = {};
    const ssize_t got = read(result[0], line, sizeof line - 1);
    close(result[0]);
    const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    double load = 0, paint = 0, down = 0;
    size_t controls = 0;
    unsigned pixel = 0;
    char notice[400] = "-";
    if (got > 0) std::sscanf(line, "%lf %lf %lf %zu %x %399[^\n]", &load, &paint, &down, &controls, &pixel, notice);
    if (stopped.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      stopped = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "failed";
    std::printf("%-36s %8.2f %8.2f %9.1f %8.0f %8.0f %8.0f %8zu  %06x  %s\n", c.name.c_str(), cpu, wall,
                usage.ru_maxrss / 1024.0, load, paint, down, controls, pixel, stopped.empty() ? notice : stopped.c_str());
    std::fflush(stdout);
    std::filesystem::remove_all(users);
  }
  int result[2];
  if ((only.empty() || only == "memory") && pipe(result) == 0) {
    std::filesystem::create_directories(users / "u");
    const pid_t child = fork();
    if (child == 0) {
      close(result[0]);
      setenv("KV_USER_BASE", (users / "u").c_str(), 1);
      ControlMemory(result[1]);
    }
    close(result[1]);
    char line[64] = {};
    const ssize_t got = read(result[0], line, sizeof line - 1);
    waitpid(child, nullptr, 0);
    std::printf("heap bytes of one installer control on a form: %s", got > 0 ? line : "failed\n");
    std::filesystem::remove_all(users);
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return 0;
}
