// Walking as a person sees it. The main program (Zimview, beside this
// program) is started on a private Xvfb at 1280 x 1024, on the demo house and
// on the 300k house; once the house is shown, the left button is held in the
// 3D view through the X server's input (xdotool), so the program's own loop,
// walk timer and presentation run. A second X connection reads the middle
// of the view every 2 ms (MIT-SHM) and counts the distinct pictures the
// server shows. The raw OpenGL peer in this process draws the control's
// scene graph of the same house (loaded here the same way) at the view's
// size and place, reads it back and puts it into an X window through SDL,
// frame after frame, walking forward; it is counted the same way. The sides
// take turns; each keeps its best run. Every run is printed with the cores
// the side kept busy and the machine's load, then
// `demo house walk on screen fps: N` and `300k house walk on screen ratio: N`
// (frame time on the screen, ours over the peer's).
//   bench_walk_screen [runs]
#include <SDL2/SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "../rm/HouseScene.h"
#include "../rm/RawGl.h"
#include "../startup/BenchHouses.h"
#include "../startup/Xvfb.h"
#include "../view3d/ControlScene.h"
#include "RawWindow.h"
#include "SoftwarePresent.h"
#include "ScreenWatch.h"
#include "controls/view3d/KEVOR_3D.h"
#include "platform/forms/Extender.h"
#include "platform/present/Backend.h"
#include "platform/present/X11Backend.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowSystem.h"
#include "tools/gallery/FormsHost.h"

using bench::Count;
using bench::Rect;
using bench::ScreenWatch;
using automation::Variant;
namespace ids = kevor::View3DIds;
namespace fs = std::filesystem;

namespace {

constexpr const char* kMainWindow = "3D-Zimmerix";
constexpr auto kWarmUp = std::chrono::milliseconds(700);
// The program's "Minimal" walk step, taken once a slot of its walk timer: the
// peer walks the same way at the same speed per second, so that both sides
// show the same places at the same times.
constexpr float kStep = 0.3f;
constexpr double kSlotMs = 15.625;

// What the program itself says of the whole walk: frames drawn and shown.
struct WalkCounts {
  long long drawn = -1, shown = -1;
};

// The program's "walk" line after the release, waited for up to 2 s.
WalkCounts ReadWalkCounts(FILE* in) {
  WalkCounts out;
  char line[1024];
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd p{::fileno(in), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0 || !std::fgets(line, sizeof line, in)) return out;
    std::istringstream s(line);
    std::string what;
    long long ns = 0, cpuUs = 0;
    if (s >> what >> ns >> cpuUs && what == "walk" && s >> out.drawn >> out.shown) return out;
  }
}

// Starts the main program on `project`, answers the furnishing question,
// holds the left button in the view above its centre (walking forward) and
// counts. `view` gets the view's place on the screen, `walk` the program's
// own counts.
Count Ours(const fs::path& program, const bench::BenchBase& base, const fs::path& project, const std::string& display,
           ScreenWatch& counter, Rect& view, WalkCounts& walk) {
  Count out;
  int fds[2];
  if (::pipe(fds) != 0) return out;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    bench::ExecMainProgram(program, base, project, display, fds[1], true);
  }
  ::close(fds[1]);
  FILE* in = ::fdopen(fds[0], "r");
  char line[1024];
  bool shown = false;
  while (in && std::fgets(line, sizeof line, in)) {
    std::istringstream s(line);
    std::string what, detail;
    long long ns = 0, cpuUs = 0;
    s >> what >> ns >> cpuUs;
    std::getline(s >> std::ws, detail);
    if (what == "window" && detail != kMainWindow) {
      bench::RunProgram({"env", "DISPLAY=" + display, "xdotool", "key", "Return"});
    } else if (what == "view") {
      std::istringstream v(detail);
      shown = static_cast<bool>(v >> view.x >> view.y >> view.w >> view.h);
      break;
    }
  }
  if (shown) {
    const std::string x = std::to_string(view.x + view.w / 2), y = std::to_string(view.y + view.h / 2 - view.h / 6);
    const std::string d = "DISPLAY=" + display;
    bench::RunProgram({"env", d, "xdotool", "mousemove", x, y});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    bench::RunProgram({"env", d, "xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(kWarmUp);
    out = counter.Run(bench::Middle(view), pid);
    bench::RunProgram({"env", d, "xdotool", "mouseup", "1"});
    walk = ReadWalkCounts(in);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (in) std::fclose(in);
  return out;
}

// The peer: the control's scene of `project` (loaded in this process, its
// question answered by a timer), drawn at the view's size and place while
// the camera walks forward by kStep a slot, until the counter is done.
Count Raw(present::X11Backend& backend, const fs::path& project, const Rect& view, ScreenWatch& counter) {
  Count out;
  win::WNDCLASS wc;
  wc.lpszClassName = "BenchWalkScreen";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  const win::HWND hwnd = win::CreateWindowEx(0, "BenchWalkScreen", "bench", win::WS_POPUP | win::WS_VISIBLE, view.x,
                                             view.y, view.w, view.h, 0);
  {
    gallery::FormsHost host(hwnd);
    automation::PropertyBag bag;
    bag.WriteProperty("UseLandscape", Variant(int32_t(1)));
    bag.WriteProperty("MoveMode", Variant(int32_t(1)));
    bag.WriteProperty("LightPosition", Variant(int32_t(121)));
    auto placed = forms::PlaceUserControl(host, kevor::KEVOR_3D::kProgId, "KEVOR_3D1", 0, 0, view.w, view.h, &bag);
    if (!placed) return out;
    placed->SetVisible(true);
    placed->callId(ids::Start);
    auto& r = std::dynamic_pointer_cast<kevor::KEVOR_3D>(placed->Object())->Record();
    win::SetTimer(0, 0x7712, 50, [hwnd](win::HWND, win::UINT, win::UINT id, win::DWORD) {
      if (win::GetActiveWindow() == hwnd || !win::GetActiveWindow()) return;
      win::InjectKey(win::VK_RETURN, true);
      win::InjectKey(win::VK_RETURN, false);
      win::KillTimer(0, id);
    });
    placed->callId(ids::LoadFile, {Variant(project.string())});
    if (r.RMViewport && r.CameraFrame) {
      bench::RawGl raw(bench::ControlScene(r), view.w, view.h, bench::ControlLens(r));
      win::ShowWindow(hwnd, win::SW_HIDE);
      backend.flush();
      bench::RawWindow window(view.x, view.y, view.w, view.h);
      if (raw.Valid() && window.Valid()) {
        std::atomic<bool> done = false;
        std::thread count([&] {
          std::this_thread::sleep_for(kWarmUp);
          out = counter.Run(bench::Middle(view), 0);
          done = true;
        });
        std::vector<uint32_t> pixels;
        const auto start = std::chrono::steady_clock::now();
        int64_t walked = 0;  // slots
        while (!done) {
          const auto slot = static_cast<int64_t>(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kSlotMs);
          r.CameraPivotFrame->SetPosition(r.CameraPivotFrame, 0, 0, kStep * static_cast<float>(slot + 1 - walked));
          walked = slot + 1;
          raw.SetCamera(r.CameraFrame->WorldMatrix());
          raw.Frame(pixels);
          window.Show(pixels);
          SDL_PumpEvents();
        }
        count.join();
      }
    }
    placed->Unsite();
  }
  win::DestroyWindow(hwnd);
  backend.flush();
  return out;
}

void Print(const char* house, const char* side, int run, const Count& c) {
  std::printf("%s, %s, run %d: %.1f distinct frames/s on the screen (gap median %.1f ms, worst %.1f ms), "
              "%.1f cores busy, machine %.1f cores busy%s\n",
              house, side, run, c.fps, c.medianMs, c.worstMs, c.cores, c.machineBusy, c.ok ? "" : " FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 20) : 3;
  const fs::path program = bench::MainProgramBeside();
  if (program.empty()) return 1;
  bench::Xvfb xvfb;
  const std::string display = xvfb.UseHere();
  if (display.empty()) return 1;
  const auto made = bench::NewBenchBase("walkscreen");
  if (!made) return 1;
  const bench::BenchBase& base = *made;
  ::setenv("KV_USER_BASE", base.folder.c_str(), 1);
  auto started = bench::StartSoftwarePresent();
  if (!started) return 1;
  auto* backend = dynamic_cast<present::X11Backend*>(started.get());
  std::printf("display %s, %d runs a side and house, %lld ms counted a run, machine: %u cores\n", display.c_str(), runs,
              static_cast<long long>(bench::kCountMs), std::thread::hardware_concurrency());

  const char* names[2] = {"demo house", "300k house"};
  const fs::path projects[2] = {base.demo, base.big};
  double best[2] = {0, 0}, bestRaw[2] = {0, 0};
  bool failed = false;
  long long thrownAway = 0;  // most drawn frames not shown in one walk
  for (int run = 1; run <= runs; ++run)
    for (int h = 0; h < 2; ++h) {
      ScreenWatch counter(display), rawCounter(display);
      Rect view;
      WalkCounts walk;
      const Count ours = Ours(program, base, projects[h], display, counter, view, walk);
      Print(names[h], "ours", run, ours);
      std::printf("%s, ours, run %d: the walk drew %lld frames and showed %lld, %lld thrown away\n", names[h], run,
                  walk.drawn, walk.shown, std::max(0LL, walk.drawn - walk.shown));
      if (walk.drawn < 0) std::printf("  (the program did not report its walk)\n");
      thrownAway = std::max(thrownAway, walk.drawn - walk.shown);
      if (!ours.ok) {
        failed = true;
        continue;
      }
      const Count raw = Raw(*backend, projects[h], view, rawCounter);
      Print(names[h], "raw OpenGL", run, raw);
      failed |= !raw.ok;
      best[h] = std::max(best[h], ours.fps);
      bestRaw[h] = std::max(bestRaw[h], raw.fps);
    }
  for (int h = 0; h < 2; ++h)
    std::printf("%s: best %.1f frames/s, raw OpenGL best %.1f frames/s\n", names[h], best[h], bestRaw[h]);
  std::printf("drawn frames not shown (worst walk): %lld\n", std::max(0LL, thrownAway));
  std::printf("demo house walk on screen fps: %.1f\n", best[0]);
  const double ratio = best[1] > 0 ? bestRaw[1] / best[1] : 0.0;
  std::printf("300k house walk on screen ratio: %.3f\n", ratio);
  std::printf("worst against target (60 fps, 300k 1.15, none thrown away): %.2f%s\n",
              std::max(best[0] > 0 ? 60 / best[0] : 99.0, ratio / 1.15), thrownAway > 0 ? ", frames thrown away" : "");
  started.reset();
  present::StopBackend();
  std::error_code ec;
  fs::remove_all(base.folder, ec);
  return failed ? 1 : 0;
}
