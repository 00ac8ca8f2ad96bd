// The photo as a person waits for it. On a private Xvfb (or
// $KV_BENCH_DISPLAY) with the X11 presentation, the 3D control runs whole
// photos: the demo house through "Ansicht rendern" (the live frame, the
// scene written, the job with the control's PixelDone handler painting the
// screen copy and showing the rows, until the last row is on the screen and
// the picture written), and the ray tracer's benchmark scenes through the
// same handler (the renderer placed by the view, its pixels painted and its
// rows shown, the last ones by the view's repaint). Every run starts from
// the renderer's first settings (they survive between jobs), as the job
// alone does. Beside each: the same scene file rendered by the job alone in
// this process (the demo house's picture must equal ours), and the peer
// with the same threads on the same cores, its own parse and trace time
// from its statistics and its whole process (start-up included); the ratio
// is ours against the smaller of the two. Its picture is encoded without a
// gamma curve as ours is; the two pictures are compared, and a scene whose
// pictures differ past the threshold fails the run (exit 1). Thread counts
// 1, 2 and all by default; the process (and the peer) keeps to that many
// cores. Each case keeps its fastest of --repeat runs. Prints every case,
// the worst ratio ours / peer at each thread count, the demo house's click
// to screen against its job (the worst of the thread counts), and the
// hand-off's cost a pixel over whole rows (PixelDone raised, the view's
// handler writing the pixel and showing each finished row) in processor
// time, in this process and as the median of separate processes.
// --timeline prints, for each run of a benchmark scene through the view,
// when its first row and last pixel were handed over, when the job
// returned and when the photo was on the screen, and the interface
// thread's processor time (a clock read a row: not for the figures).
//   bench_photo [--repeat N] [--threads 1,2,8] [--scene NAME|handoff] [--handoff-processes N] [--keep] [--timeline]
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../raytracer/BenchScenes.h"
#include "../raytracer/HouseExport.h"
#include "../raytracer/PictureCompare.h"
#include "../startup/BenchHouses.h"
#include "../startup/Xvfb.h"
#include "../walk/SoftwarePresent.h"
#include "controls/services/cDIBSection.h"
#include "controls/view3d/KEVOR_3D.h"
#include "platform/base/ParallelFor.h"
#include "platform/forms/Extender.h"
#include "platform/fs/Paths.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowSystem.h"
#include "raytracer/CKVRenderCtrl.h"
#include "raytracer/RenderJob.h"
#include "tools/gallery/FormsHost.h"

namespace fs = std::filesystem;
using automation::Variant;
using Clock = std::chrono::steady_clock;
namespace ids = kevor::View3DIds;

namespace {

// The view as the main window shows it on a 1280 x 1024 screen.
constexpr int kViewWidth = 1274, kViewHeight = 912;
// The renderer's members by dispatch identifier.
enum : automation::DispId {
  kInFile = 1, kOutFile = 2, kAntiAliasingRecursion = 3, kAntiAliasingThreshold = 4, kRecursionDepth = 6,
  kRenderStart = 8
};

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// This thread's processor time: a loop's cost without the time the machine
// gave to others.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Options {
  int width = 1024, height = 768, antiAlias = 2, repeat = 3;
  int handOffProcesses = 10;
  std::vector<int> threads;
  std::string only;
  bool keep = false, timeline = false;
};

// Keeps this process (and what it starts) to `n` of the cores it was
// given at start, the highest first; a later case may widen the set again.
void UseCores(int n) {
  static cpu_set_t all;
  static const bool known = sched_getaffinity(0, sizeof all, &all) == 0;
  if (!known) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  int taken = 0;
  for (int c = CPU_SETSIZE - 1; c >= 0 && taken < n; --c)
    if (CPU_ISSET(c, &all)) CPU_SET(c, &set), ++taken;
  sched_setaffinity(0, sizeof set, &set);
}

// Fastest of the repeats. The peer's own: its parse, bounding and trace
// from its statistics; whole: its process, start-up and end included.
struct Case {
  double ours = 1e30, job = 1e30, peerOwn = 1e30, peerWhole = 1e30;
  std::string difference = "-";
  bool matches = true;
  bool PeerKnown() const { return peerOwn < 1e30 && peerWhole < 1e30; }
  // The figure: ours against the smaller (the worse) of the peer's two.
  double Ratio() const {
    return PeerKnown() ? ours / std::min(peerOwn, peerWhole) : std::numeric_limits<double>::infinity();
  }
};

class Photos {
 public:
  Photos(const Options& o, const std::string& dir, present::X11Backend& backend, win::HWND top)
      : o_(o), dir_(dir), backend_(backend), top_(top) {}

  std::shared_ptr<forms::Extender> view;
  std::shared_ptr<kevor::KEVOR_3D> control;

  // The demo house's photo from the click to the last row on the screen.
  double House(const std::string& picture) {
    const auto t0 = Clock::now();
    view->callId(ids::ShowRenderer);
    OnScreen();
    const double t = Seconds(t0);
    fs::copy_file(WorkFile("RENDEROUT\\OUTPUT.TGA"), picture, fs::copy_options::overwrite_existing);
    return t;
  }
  // Back to the live view, as a press on the photo does.
  void Drop() {
    auto& r = control->Record();
    r.RenderDC = 0;
    if (r.RenderPicture) r.RenderPicture->ClearUp();
    r.RenderPicture.reset();
    view->callId(ids::Render);
    OnScreen();
  }
  fs::path WorkFile(const std::string& name) { return winfs::Resolve(control->WorkDir().File(name)); }

  // The renderer's settings and camera survive from one job to the next (a
  // scene's globals change them): every run starts from the first ones, as
  // the job alone does.
  void ResetRenderer() {
    auto renderer = std::dynamic_pointer_cast<kvrender::CKVRenderCtrl>(control->PlaceRenderer());
    if (!renderer) return;
    renderer->scene().settings = kvrender::RenderSettings{};
    renderer->scene().camera = kvrender::SceneCamera{};
  }

  // A scene file through the view's renderer and its PixelDone handler.
  double Scene(const std::string& scene, const std::string& picture, int width, int height) {
    auto& r = control->Record();
    const auto& renderer = control->PlaceRenderer();
    if (!renderer) return -1;
    auto canvas = std::make_shared<kevor::cDIBSection>();
    if (!canvas->Create(width, height)) return -1;
    r.RenderPicture = canvas;
    r.RenderDC = static_cast<int32_t>(canvas->hdc());
    r.RenderCancel = false;
    r.RenderRow = -1;
    renderer->putId(kInFile, Variant(scene));
    renderer->putId(kRecursionDepth, Variant(kvrender::RenderSettings{}.recursionDepth));
    renderer->putId(kAntiAliasingRecursion, Variant(int32_t(o_.antiAlias)));
    renderer->putId(kAntiAliasingThreshold, Variant(0.3));
    renderer->putId(kOutFile, Variant(picture));
    const auto t0 = Clock::now();
    const double cpu0 = ThreadSeconds();
    double firstRow = -1, lastPixel = -1;
    int cookie = -1;
    if (o_.timeline) {  // a clock read at each row's first pixel and the last pixel
      cookie = renderer->advise([&](int number, std::vector<Variant>& args) {
        if (number != kvrender::kEventPixelDone || args.size() < 2) return;
        const int32_t x = args[0].toI4(), y = args[1].toI4();
        if (x == 0 && firstRow < 0) firstRow = Seconds(t0);
        if (x == width - 1 && y == height - 1) lastPixel = Seconds(t0);
      });
    }
    renderer->callId(kRenderStart);
    const double rendered = Seconds(t0);
    if (cookie >= 0) renderer->unadvise(cookie);
    // The rows after the last one the handler showed come with the view's repaint.
    win::InvalidateRect(control->hWnd(), nullptr, false);
    OnScreen();
    const double t = Seconds(t0);
    if (o_.timeline)
      std::printf("  timeline: first row %.1f ms, last pixel %.1f, job returned %.1f, on screen %.1f; "
                  "interface thread busy %.1f ms\n",
                  firstRow * 1e3, lastPixel * 1e3, rendered * 1e3, t * 1e3, (ThreadSeconds() - cpu0) * 1e3);
    return t;
  }

  // The hand-off alone: the rows of a picture of the view's size handed to
  // the renderer one by one as a job hands them over, PixelDone for every
  // pixel, and the view's handler writing each into the canvas and showing
  // every finished row (its status text, the rows copied onto the view, the
  // red line, input), from inside the renderer's RenderStart as in a job
  // (its first stage event runs the loop; the job then finds no scene).
  // Processor nanoseconds a pixel, the best of five passes.
  double HandOff(int width, int height) {
    auto& r = control->Record();
    auto renderer = std::dynamic_pointer_cast<kvrender::CKVRenderCtrl>(control->PlaceRenderer());
    auto canvas = std::make_shared<kevor::cDIBSection>();
    if (!renderer || !canvas->Create(width, height)) return -1;
    r.RenderPicture = canvas;
    r.RenderDC = static_cast<int32_t>(canvas->hdc());
    r.RenderCancel = false;
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);  // the job's finished rows
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &rows[(size_t(y) * size_t(width) + size_t(x)) * 3];
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y);
      }
    double best = -1;
    int cookie = 0;
    cookie = renderer->advise([&](int number, std::vector<Variant>&) {
      if (number != kvrender::kEventFehlerCode || best >= 0) return;
      renderer->unadvise(cookie);  // not called for the pixels
      best = 1e30;
      for (int run = 0; run < 5; ++run) {
        r.RenderRow = -1;
        const double t0 = ThreadSeconds();
        for (int y = 0; y < height; ++y) renderer->OnRowDone(y, &rows[size_t(y) * size_t(width) * 3], width);
        best = std::min(best, (ThreadSeconds() - t0) * 1e9 / (double(width) * height));
      }
    });
    renderer->putId(kInFile, Variant(dir_ + "/no such scene.rl"));
    renderer->callId(kRenderStart);
    renderer->unadvise(cookie);
    r.RenderDC = 0;
    r.RenderPicture.reset();
    return best;
  }

 private:
  // What the loop has drawn, on the X server.
  void OnScreen() {
    win::DoEvents();
    backend_.flush();
  }

  const Options& o_;
  const std::string dir_;
  present::X11Backend& backend_;
  win::HWND top_;
};

double JobAlone(const std::string& scene, const std::string& picture, int threads, int antiAlias, int depth) {
  kvrender::RenderScene s;
  s.threads = size_t(threads);
  s.settings.antiAliasRecursion = antiAlias;
  s.settings.antiAliasThreshold = 0.3;
  s.settings.recursionDepth = depth;
  kvrender::RenderJob job;
  const auto t0 = Clock::now();
  job.RenderStart(s, scene, picture, {});
  return Seconds(t0);
}

// The peer on a scene: its whole process and its own time into `c`.
void RunPeer(Case& c, const std::string& in, const std::string& out, int width, int height, int antiAlias,
             int threads) {
  const std::string log = out + ".log";
  const std::string cmd = PeerCommand(in, out, log, width, height, antiAlias, threads, true);
  const auto t0 = Clock::now();
  if (std::system(cmd.c_str()) != 0) return;
  const double whole = Seconds(t0), own = PeerSeconds(log);
  if (own < 0) return;
  c.peerWhole = std::min(c.peerWhole, whole);
  c.peerOwn = std::min(c.peerOwn, own);
}

void Compare(Case& c, const std::string& ours, const std::string& peer) {
  if (!c.PeerKnown()) return;
  const PictureDifference d = ComparePictures(ours, peer);
  c.difference = d.text;
  c.matches = d.matches;
}

std::string Figure(double v, bool known) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return known ? text : "failed";
}

void Print(const std::string& name, int threads, const Case& c) {
  const bool peer = c.PeerKnown();
  std::printf("%-16s %3d %8.3f %8.3f %8s %8s %7s %7s %7s %8.2f  %s%s\n", name.c_str(), threads, c.ours, c.job,
              Figure(c.peerOwn, peer).c_str(), Figure(c.peerWhole, peer).c_str(),
              peer ? Figure(c.ours / c.peerOwn, true).c_str() : "-",
              peer ? Figure(c.ours / c.peerWhole, true).c_str() : "-", peer ? Figure(c.Ratio(), true).c_str() : "-",
              c.ours / c.job, c.difference.c_str(), c.matches ? "" : "  DIFFERS");
  std::fflush(stdout);
}

// The demo house's photo through "Ansicht rendern", the job alone on the
// scene file it wrote, and the peer on the same body in its language. The
// photo and the job use the same settings, so their pictures must be equal.
Case HouseCase(Photos& photos, const std::string& dir, int threads, int repeat) {
  Case c;
  std::string peerFile;
  const std::string ours = dir + "/demo_house_ours.tga", job = dir + "/demo_house_job.tga";
  for (int r = 0; r < repeat; ++r) {
    photos.ResetRenderer();
    c.ours = std::min(c.ours, photos.House(ours));
    const std::string scene = dir + "/demo_house.rl";
    fs::copy_file(photos.WorkFile("RENDEROUT\\OUT.RL"), scene, fs::copy_options::overwrite_existing);
    c.job = std::min(c.job, JobAlone(scene, job, threads, 2, 3));
    if (r == 0) {  // the peer's scene: the same body, described in its language
      std::ifstream in(scene, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), {});
      const size_t end = text.find(":end");
      SceneWriter w(kViewWidth, kViewHeight, 2);
      if (end != std::string::npos && DescribeExport(w, std::string_view(text).substr(end + 4))) {
        peerFile = dir + "/demo_house.pov";
        std::ofstream(peerFile) << w.peerFile();
      }
    }
    if (!peerFile.empty()) RunPeer(c, peerFile, dir + "/demo_house_peer.tga", kViewWidth, kViewHeight, 2, threads);
    photos.Drop();
  }
  Compare(c, ours, dir + "/demo_house_peer.tga");
  if (!SamePictures(ours, job)) {
    c.difference += " / ours and the job's pictures differ";
    c.matches = false;
  }
  return c;
}

// A ray tracer benchmark scene through the view's renderer, the job alone
// and the peer; nothing when the view's renderer failed.
std::optional<Case> SceneCase(Photos& photos, const Options& o, const std::string& dir, const BenchScene& s,
                              int threads) {
  SceneWriter w(o.width, o.height, o.antiAlias);
  s.build(w, dir);
  const std::string ours = dir + "/" + s.name + ".rl", peer = dir + "/" + s.name + ".pov";
  std::ofstream(ours) << w.oursFile();
  std::ofstream(peer) << w.peerFile();
  Case c;
  for (int r = 0; r < o.repeat; ++r) {
    photos.ResetRenderer();
    const double t = photos.Scene(ours, dir + "/" + s.name + "_ours.tga", o.width, o.height);
    if (t < 0) {
      std::fprintf(stderr, "the view's renderer failed on %s\n", s.name.c_str());
      return std::nullopt;
    }
    c.ours = std::min(c.ours, t);
    c.job = std::min(c.job, JobAlone(ours, dir + "/" + s.name + "_job.tga", threads, o.antiAlias,
                                     kvrender::RenderSettings{}.recursionDepth));
    RunPeer(c, peer, dir + "/" + s.name + "_peer.tga", o.width, o.height, o.antiAlias, threads);
  }
  Compare(c, dir + "/" + s.name + "_ours.tga", dir + "/" + s.name + "_peer.tga");
  photos.Drop();
  return c;
}

// Every case printed as it comes; the worst figures at the end.
struct Results {
  std::map<int, double> worstPeer;  // by thread count
  double houseOverJob = 0;
  std::vector<std::string> differing;

  void Add(const std::string& name, int threads, const Case& c) {
    Print(name, threads, c);
    worstPeer[threads] = std::max(worstPeer[threads], c.Ratio());
    if (!c.matches) differing.push_back(name + " (" + std::to_string(threads) + " threads)");
  }
  // False when a scene's pictures differ past the threshold.
  bool Report(const std::vector<int>& threads) const {
    for (int t : threads)
      if (worstPeer.count(t)) std::printf("ratio ours / peer, %d threads (worst): %.3f\n", t, worstPeer.at(t));
    if (houseOverJob > 0)
      std::printf("demo house, click to last row on screen / job alone (worst of the thread counts): %.2f\n",
                  houseOverJob);
    for (const std::string& d : differing) std::printf("FAILED: the pictures of %s differ\n", d.c_str());
    return differing.empty();
  }
};

constexpr const char* kHandOffLine =
    "hand-off a pixel over whole rows (PixelDone, the view's pixel write and its row showing),";

// The hand-off in `n` separate processes of this program, one after the
// other (its figure depends on the process's layout): each figure and
// their median.
void HandOffProcesses(int n) {
  std::vector<double> figures;
  for (int i = 0; i < n; ++i) {
    // A process that hangs (a question left unanswered) is ended and counted as failed.
    const std::string cmd =
        "timeout 300 /proc/" + std::to_string(::getpid()) + "/exe --scene handoff --handoff-processes 0";
    FILE* out = ::popen(cmd.c_str(), "r");
    char line[512];
    double ns = -1;
    while (out && std::fgets(line, sizeof line, out)) {
      const std::string text = line;
      const size_t at = text.find(": ", text.find(kHandOffLine) == 0 ? 0 : std::string::npos);
      if (at != std::string::npos) ns = std::atof(text.c_str() + at + 2);
    }
    if (!out || ::pclose(out) != 0 || ns <= 0) {
      std::printf("hand-off process %d failed\n", i + 1);
      continue;
    }
    figures.push_back(ns);
  }
  if (figures.empty()) return;
  std::string list;
  for (double f : figures) list += (list.empty() ? "" : ", ") + std::to_string(f).substr(0, 5);
  std::sort(figures.begin(), figures.end());
  const size_t m = figures.size();
  const double median = m % 2 ? figures[m / 2] : (figures[m / 2 - 1] + figures[m / 2]) / 2;
  std::printf("hand-off in %zu separate processes: %s ns; median %.1f ns\n", m, list.c_str(), median);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--repeat") o.repeat = std::max(1, std::atoi(next().c_str()));
    else if (a == "--scene") o.only = next();
    else if (a == "--keep") o.keep = true;
    else if (a == "--timeline") o.timeline = true;
    else if (a == "--handoff-processes") o.handOffProcesses = std::max(0, std::atoi(next().c_str()));
    else if (a == "--threads") {
      std::stringstream list(next());
      for (std::string t; std::getline(list, t, ',');) o.threads.push_back(std::max(1, std::atoi(t.c_str())));
    } else {
      std::fprintf(stderr, "usage: %s [--repeat N] [--threads 1,2,8] [--scene NAME|handoff] [--handoff-processes N] "
                   "[--keep] [--timeline]\n", argv[0]);
      return 2;
    }
  }
  const int all = static_cast<int>(kvbase::UsableCores());
  if (o.threads.empty()) o.threads = all > 2 ? std::vector<int>{1, 2, all} : std::vector<int>{1, all};
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  bench::Xvfb xvfb;
  const std::string display = xvfb.UseHere();
  if (display.empty()) return 1;
  const auto made = bench::NewBenchBase("photo");
  if (!made) return 1;
  ::setenv("KV_USER_BASE", made->folder.c_str(), 1);
  auto started = bench::StartSoftwarePresent();
  if (!started) return 1;
  auto& backend = dynamic_cast<present::X11Backend&>(*started);
  const std::string dir = (made->folder / "photos").string();
  fs::create_directories(dir);

  win::WNDCLASS wc;
  wc.lpszClassName = "BenchPhoto";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  const win::HWND hwnd =
      win::CreateWindowEx(0, "BenchPhoto", "bench", win::WS_POPUP | win::WS_VISIBLE, 0, 0, kViewWidth, kViewHeight, 0);
  gallery::FormsHost host(hwnd);
  automation::PropertyBag bag;
  bag.WriteProperty("UseLandscape", Variant(int32_t(1)));
  bag.WriteProperty("MoveMode", Variant(int32_t(1)));
  bag.WriteProperty("LightPosition", Variant(int32_t(35)));
  Photos photos(o, dir, backend, hwnd);
  photos.view = forms::PlaceUserControl(host, kevor::KEVOR_3D::kProgId, "KEVOR_3D1", 0, 0, kViewWidth, kViewHeight, &bag);
  if (!photos.view) {
    std::fprintf(stderr, "the 3D control is not registered\n");
    return 1;
  }
  photos.view->SetVisible(true);
  photos.view->callId(ids::Start);
  photos.control = std::dynamic_pointer_cast<kevor::KEVOR_3D>(photos.view->Object());
  if (!photos.control || !photos.control->Record().RMViewport) {
    std::fprintf(stderr, "no software OpenGL device\n");
    return 1;
  }
  bench::AnswerQuestionWithReturn(hwnd, 0x7712);
  if (!photos.view->callId(ids::LoadFile, {Variant(made->demo.string())}).toBool()) {
    std::fprintf(stderr, "the demo house was not loaded\n");
    return 1;
  }
  win::DoEvents();
  backend.flush();

  std::printf("display %s; ours: the photo through the 3D control to the last row on the screen; job: the same "
              "scene file by the job alone; peer own: its parse, bounding and trace from its statistics; peer "
              "whole: its process; ratio: ours against the smaller of the two; difference: %s (%s)\n",
              display.c_str(), kPictureDifferenceLegend, kPictureThresholdLegend);
  std::printf("%-16s %3s %8s %8s %8s %8s %7s %7s %7s %8s  %s\n", "scene", "thr", "ours s", "job s", "peer own",
              "peer all", "/own", "/whole", "ratio", "ours/job", "difference");
  Results results;
  for (int threads : o.threads) {
    UseCores(threads);
    if (o.only.empty() || o.only == "demo_house") {
      const Case c = HouseCase(photos, dir, threads, o.repeat);
      results.Add("demo_house", threads, c);
      results.houseOverJob = std::max(results.houseOverJob, c.ours / c.job);
    }
    for (const BenchScene& s : BenchScenes()) {
      if (!o.only.empty() && o.only != s.name) continue;
      const std::optional<Case> c = SceneCase(photos, o, dir, s, threads);
      if (!c) return 1;
      results.Add(s.name, threads, *c);
    }
  }
  const bool allMatch = results.Report(o.threads);
  if (o.only.empty() || o.only == "handoff")
    std::printf("%s %d x %d: %.1f ns of processor time\n", kHandOffLine, kViewWidth, kViewHeight,
                photos.HandOff(kViewWidth, kViewHeight));
  if (o.handOffProcesses > 0 && (o.only.empty() || o.only == "handoff")) HandOffProcesses(o.handOffProcesses);
  photos.view->Unsite();
  started.reset();
  present::StopBackend();
  if (!o.keep) fs::remove_all(made->folder);
  else std::printf("files kept in %s\n", made->folder.c_str());
  return allMatch ? 0 : 1;
}
