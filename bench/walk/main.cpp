// Walking benchmark: the 3D control at 1280 x 1024 on the software
// rasteriser, shown through the real presentation path (the X11 backend on a
// private Xvfb: render, read back, copy onto the control's window, compose,
// upload to the X window), walked along a scripted path of 300 frames. In
// the same run, frame by frame, bench/rm's raw OpenGL program draws the same
// scene graph with the same camera, reads it back the same way and copies it
// into an X window of the same size through SDL, beside the control's on a
// screen twice as wide. Two houses: the demo house
// opened through LoadFile (furniture loaded), walked round inside the ground
// floor, and bench/rm's 300k-triangle furnished house, circled at 60 units.
// Prints every case, `demo house walk fps: N`, `demo house walk ratio: N`
// and `300k house walk ratio: N`.
//   bench_walk
#include <SDL2/SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "../rm/HouseScene.h"
#include "../rm/RawGl.h"
#include "../view3d/ControlScene.h"
#include "../startup/BenchHouses.h"
#include "../startup/Xvfb.h"
#include "RawWindow.h"
#include "SoftwarePresent.h"
#include "controls/view3d/KEVOR_3D.h"
#include "platform/forms/Extender.h"
#include "platform/present/Backend.h"
#include "platform/present/X11Backend.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/rm/RmDispatch.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowSystem.h"
#include "tools/gallery/FormsHost.h"

using Clock = std::chrono::steady_clock;
using automation::Variant;
using bench::Median;
namespace ids = kevor::View3DIds;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 1024, kFrames = 300, kWarmUp = 5;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of the process (all threads, the rasteriser's too).
double CpuMs() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

// CPU time of the calling thread: what the rasteriser's threads wait for
// while the scene is walked, bound and read back.
double ThreadMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct WalkResult {
  double fps = 0, rawFps = 0, medianMs = 0, rawMedianMs = 0, worstMs = 0, ratio = 0;
  double cores = 0, rawCores = 0;  // CPU time over wall time of each side
  double mainMs = 0, rawMainMs = 0;  // median CPU time of the main thread a frame
  double renderMedianMs = 0;       // of which the control's Render member
};

// Walks `place` over kFrames frames, the control's frame (render and
// present) and the raw peer's (draw, read back, show) one after the other.
WalkResult Walk(present::X11Backend& backend, const std::shared_ptr<forms::Extender>& view, kevor::KEVOR_3DRecord& r,
                const std::function<void(int)>& place, bench::RawWindow& rawWindow) {
  const bench::HouseScene same = bench::ControlScene(r);
  bench::RawGl raw(same, kWidth, kHeight, bench::ControlLens(r));
  WalkResult out;
  if (!raw.Valid()) return out;
  std::printf("  scene: %zu meshes, %zu triangles\n", same.meshes.size(), same.triangles);
  std::vector<uint32_t> pixels;
  std::vector<double> renderMs;  // the control's Render member alone (the rest is composing and uploading)
  const auto controlFrame = [&] {
    const Clock::time_point t = Clock::now();
    view->callId(ids::Render);
    renderMs.push_back(Ms(Clock::now() - t));
    backend.flush();
  };
  const auto rawFrame = [&] {
    raw.SetCamera(r.CameraFrame->WorldMatrix());
    raw.Frame(pixels);
    rawWindow.Show(pixels);
  };
  for (int i = 0; i < kWarmUp; ++i) {
    place(i);
    controlFrame();
    rawFrame();
  }
  std::vector<double> controlMs, rawMs, ratios, controlMain, rawMain;
  double controlCpu = 0, rawCpu = 0;
  for (int i = 0; i < kFrames; ++i) {
    place(i);
    double cpu = CpuMs(), main = ThreadMs();
    Clock::time_point t = Clock::now();
    controlFrame();
    controlMs.push_back(Ms(Clock::now() - t));
    controlCpu += CpuMs() - cpu;
    controlMain.push_back(ThreadMs() - main);
    cpu = CpuMs(), main = ThreadMs();
    t = Clock::now();
    rawFrame();
    rawMs.push_back(Ms(Clock::now() - t));
    rawCpu += CpuMs() - cpu;
    rawMain.push_back(ThreadMs() - main);
    ratios.push_back(controlMs.back() / rawMs.back());
  }
  double control = 0, rawTotal = 0;
  for (double v : controlMs) control += v;
  for (double v : rawMs) rawTotal += v;
  out.cores = controlCpu / control;
  out.rawCores = rawCpu / rawTotal;
  out.fps = 1000.0 * kFrames / control;
  out.rawFps = 1000.0 * kFrames / rawTotal;
  out.medianMs = Median(controlMs);
  out.rawMedianMs = Median(rawMs);
  out.worstMs = *std::max_element(controlMs.begin(), controlMs.end());
  out.ratio = Median(ratios);
  out.mainMs = Median(controlMain);
  out.rawMainMs = Median(rawMain);
  renderMs.erase(renderMs.begin(), renderMs.begin() + kWarmUp);
  out.renderMedianMs = Median(renderMs);
  return out;
}

void Print(const char* name, const WalkResult& w) {
  std::printf("%s: control %.1f fps (median %.2f ms, of which Render %.2f ms, worst %.2f ms, %.1f cores busy, "
              "main thread %.2f ms CPU), raw OpenGL %.1f fps (median %.2f ms, %.1f cores busy, main thread %.2f ms "
              "CPU), ratio %.3f\n",
              name, w.fps, w.medianMs, w.renderMedianMs, w.worstMs, w.cores, w.mainMs, w.rawFps, w.rawMedianMs,
              w.rawCores, w.rawMainMs, w.ratio);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Both windows side by side and whole on the screen, so that the X server
  // copies each frame of both (a window under the other costs it nothing).
  bench::Xvfb xvfb;
  xvfb.screen = "2560x1024x24";
  const std::string display = xvfb.UseHere();
  if (display.empty()) return 1;
  const auto made = bench::NewBenchBase("walk");
  if (!made) return 1;
  const bench::BenchBase& base = *made;
  const fs::path folder = base.folder;
  ::setenv("KV_USER_BASE", folder.c_str(), 1);
  auto started = bench::StartSoftwarePresent();
  if (!started) return 1;
  auto* backend = dynamic_cast<present::X11Backend*>(started.get());
  std::printf("display %s, %d frames at %dx%d, LP_NUM_THREADS %s\n", std::getenv("DISPLAY"), kFrames, kWidth,
              kHeight, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(Mesa's default)");

  win::WNDCLASS wc;
  wc.lpszClassName = "BenchWalk";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  const win::HWND hwnd =
      win::CreateWindowEx(0, "BenchWalk", "bench", win::WS_POPUP | win::WS_VISIBLE, 0, 0, kWidth, kHeight, 0);
  gallery::FormsHost host(hwnd);
  bench::RawWindow rawWindow(kWidth, 0, kWidth, kHeight);
  if (!rawWindow.Valid()) return 1;

  const auto placeControl = [&](bool landscape) {
    automation::PropertyBag bag;
    bag.WriteProperty("UseLandscape", Variant(int32_t(landscape ? 1 : 0)));
    bag.WriteProperty("MoveMode", Variant(int32_t(1)));
    bag.WriteProperty("LightPosition", Variant(int32_t(35)));
    auto view = forms::PlaceUserControl(host, kevor::KEVOR_3D::kProgId, "KEVOR_3D1", 0, 0, kWidth, kHeight, &bag);
    if (view) {
      view->SetVisible(true);
      view->callId(ids::Start);
    }
    return view;
  };

  // The demo house through LoadFile; its furnishing question is answered
  // with Return from a timer that fires inside the question's modal loop.
  WalkResult demo;
  {
    auto view = placeControl(true);
    if (!view) {
      std::fprintf(stderr, "the 3D control is not registered\n");
      return 1;
    }
    auto control = std::dynamic_pointer_cast<kevor::KEVOR_3D>(view->Object());
    auto& r = control->Record();
    if (!r.RMViewport) {
      std::fprintf(stderr, "no software OpenGL device\n");
      return 1;
    }
    bench::AnswerQuestionWithReturn(hwnd, 0x7711);
    const bool loaded = view->callId(ids::LoadFile, {Variant(base.demo.string())}).toBool();
    if (!loaded || r.ContentFrame->Children().empty()) std::fprintf(stderr, "the demo house was not loaded whole\n");
    // Round the ground floor's rooms at eye height, looking ahead.
    const auto place = [&](int i) {
      const float a = 2 * 3.1415927f * float(i) / kFrames;
      const float x = 60 + 35 * std::sin(a), z = 50 - 30 * std::cos(a);
      r.CameraPivotFrame->AddTranslation(rm::D3DRMCOMBINE_REPLACE, 0, 0, 0);
      r.CameraPivotFrame->SetPosition(r.ContentFrame, x, 12, z);
      r.CameraPivotFrame->SetOrientation(r.ContentFrame, std::cos(a), -0.1f, std::sin(a), 0, 1, 0);
    };
    demo = Walk(*backend, view, r, place, rawWindow);
    Print("demo house", demo);
    view->Unsite();
  }
  // The 300k house, as bench/view3d shows it.
  WalkResult big;
  {
    auto view = placeControl(true);
    auto control = std::dynamic_pointer_cast<kevor::KEVOR_3D>(view->Object());
    auto& r = control->Record();
    std::shared_ptr<rm::Direct3DRM> builder;
    rm::Direct3DRMCreate(builder);
    bench::HouseScene house = bench::BuildHouse(*builder);
    std::shared_ptr<rm::Direct3DRMFrame> shell, houseWorld = house.meshes.front().first;
    builder->CreateFrame(nullptr, shell);
    for (const auto& [frame, mesh] : house.meshes)
      if (frame == houseWorld) shell->AddVisual(mesh);
    view->callId(ids::LoadFrame, {rm::ToVariant(shell), Variant::boolean(true), Variant::boolean(true)});
    for (const auto& [frame, mesh] : house.meshes)
      if (frame != houseWorld) r.ContentFrame->AddChild(frame);
    const auto place = [&](int i) {
      const float a = 2 * 3.1415927f * float(i) / kFrames;
      const float x = 60 * std::sin(a), z = -60 * std::cos(a);
      r.CameraPivotFrame->AddTranslation(rm::D3DRMCOMBINE_REPLACE, 0, 0, 0);
      r.CameraPivotFrame->SetPosition(r.SceneFrame, x, 20, z);
      r.CameraPivotFrame->SetOrientation(r.SceneFrame, -x, -16, -z, 0, 1, 0);
    };
    big = Walk(*backend, view, r, place, rawWindow);
    Print("300k house", big);
    view->Unsite();
  }
  std::printf("demo house walk fps: %.1f\n", demo.fps);
  std::printf("demo house walk ratio: %.3f\n", demo.ratio);
  std::printf("300k house walk ratio: %.3f\n", big.ratio);
  std::printf("worst against target (demo 60 fps, demo ratio 1.10, 300k 1.15): %.2f\n",
              std::max({60 / demo.fps, demo.ratio / 1.10, big.ratio / 1.15}));
  started.reset();
  present::StopBackend();
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
