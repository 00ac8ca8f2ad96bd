/*
 * Measures how often a rectangle of an X screen changes, and how much CPU a process and the whole
 * machine spend meanwhile. ScreenWatch forwards to a hidden Impl that owns the X connection and
 * one MIT-SHM image. Run prepares that image on first use, then grabs the rectangle every 2 ms for
 * kCountMs, hashing each grab and timing each change. Process CPU (from /proc for another pid,
 * getrusage for this one) and machine jiffies are sampled before and after the count, and the
 * result gives distinct pictures a second, the median and worst gap between them, and cores busy.
 */
#include "ScreenWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "../rm/HouseScene.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(2);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Busy and total jiffies of all cores, for the machine's load over a run.
std::pair<long long, long long> MachineJiffies() {
  // Only the first line, the aggregate "cpu" row, is read; of its first eight counters the fourth
  // and fifth (idle and iowait) count as idle, and busy is the total minus those.
  std::ifstream in("/proc/stat");
  std::string cpu;
  long long v[8] = {};
  in >> cpu;
  for (long long& x : v) in >> x;
  const long long idle = v[3] + v[4];
  long long total = 0;
  for (long long x : v) total += x;
  return {total - idle, total};
}

// CPU time of a process in ms (user and system, all threads).
double ProcessCpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces, so parsing starts after the last ')';
  // skipping ") " lands on field 3, and fields 14 and 15 are user and system time in clock ticks,
  // turned into ms by _SC_CLK_TCK.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream s(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && s >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return double(utime + stime) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace

struct ScreenWatch::Impl {
  explicit Impl(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}
  ~Impl() {
    if (image_) {
      XShmDetach(dpy_, &shm_);
      XDestroyImage(image_);
      ::shmdt(shm_.shmaddr);
    }
    if (dpy_) XCloseDisplay(dpy_);
  }

  Count Run(const Rect& r, pid_t side) {
    Count out;
    // Without a display, MIT-SHM or a shared image the Count stays empty with ok false.
    if (!dpy_ || !XShmQueryExtension(dpy_) || !prepare(r)) return out;
    std::vector<double> changes;
    const auto [busy0, total0] = MachineJiffies();
    const double cpu0 = side ? ProcessCpuMs(side) : SelfCpuMs();
    const Clock::time_point start = Clock::now();
    uint64_t last = 0;
    // Deadlines advance by kPoll from the start, so a slow grab does not shift later polls; the
    // first grab only sets the baseline hash, and each later hash that differs is one change.
    for (Clock::time_point next = start; Clock::now() - start < std::chrono::milliseconds(kCountMs); next += kPoll) {
      XShmGetImage(dpy_, DefaultRootWindow(dpy_), image_, r.x, r.y, AllPlanes);
      const uint64_t h = Hash();
      if (h != last && last != 0) changes.push_back(Ms(Clock::now() - start));
      last = h;
      std::this_thread::sleep_until(next + kPoll);
    }
    const double wallMs = Ms(Clock::now() - start);
    const auto [busy1, total1] = MachineJiffies();
    // CPU ms over wall ms reads as cores; machine load is the busy share of all jiffies times the
    // core count, so a quarter busy on 8 cores gives 2.0.
    out.cores = ((side ? ProcessCpuMs(side) : SelfCpuMs()) - cpu0) / wallMs;
    out.machineBusy = double(busy1 - busy0) / double(std::max(1LL, total1 - total0)) *
                      double(std::thread::hardware_concurrency());
    out.fps = double(changes.size()) * 1000.0 / wallMs;
    std::vector<double> gaps;
    for (size_t i = 1; i < changes.size(); ++i) gaps.push_back(changes[i] - changes[i - 1]);
    if (!gaps.empty()) {
      out.medianMs = bench::Median(gaps);
      out.worstMs = *std::max_element(gaps.begin(), gaps.end());
    }
    // At least three changes give at least two gaps, so ok holds only when the median and worst
    // gap exist.
    out.ok = changes.size() > 2;
    return out;
  }

  static double SelfCpuMs() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  }

  bool prepare(const Rect& r) {
    if (image_ && image_->width == r.w && image_->height == r.h) return true;
    // An Impl keeps a single image, so a second, different size fails rather than reallocating.
    if (image_ || r.w <= 0 || r.h <= 0) return false;  // one size per counter
    const int screen = DefaultScreen(dpy_);
    image_ = XShmCreateImage(dpy_, DefaultVisual(dpy_, screen), unsigned(DefaultDepth(dpy_, screen)), ZPixmap,
                             nullptr, &shm_, unsigned(r.w), unsigned(r.h));
    if (!image_) return false;
    shm_.shmid = ::shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(r.h), IPC_CREAT | 0600);
    if (shm_.shmid < 0) return false;
    shm_.shmaddr = image_->data = static_cast<char*>(::shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(dpy_, &shm_);
    XSync(dpy_, False);
    ::shmctl(shm_.shmid, IPC_RMID, nullptr);
    return true;
  }

  uint64_t Hash() const {
    const auto* p = reinterpret_cast<const uint64_t*>(image_->data);
    const size_t n = size_t(image_->bytes_per_line) * size_t(image_->height) / 8;
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    // Setting the low bit keeps every hash nonzero, so last == 0 can only mean that no grab has
    // been made yet.
    return h | 1;
  }

  Display* dpy_ = nullptr;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
};

ScreenWatch::ScreenWatch(const std::string& display) : impl_(std::make_unique<Impl>(display)) {}
ScreenWatch::~ScreenWatch() = default;
Count ScreenWatch::Run(const Rect& r, pid_t side) { return impl_->Run(r, side); }


}  // namespace bench
