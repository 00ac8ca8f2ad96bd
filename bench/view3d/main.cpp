// 3D control benchmark: the generated furnished house of bench/rm inside the
// 3D control at 1024 x 768 with the summer landscape, turned by a scripted
// camera orbit of 300 frames. Each frame is drawn through the control (its
// Render member, by dispatch identifier: clear, render, present, notice) and
// then, with the same triangles, lights, lens and camera, by bench/rm's raw
// OpenGL program, both on the software rasteriser. Prints both median frame
// times, the time from placing the control to its first frame, and the
// median of the per-frame ratios (control / raw). In the same run, the floor
// map over those frames: one repaint with the map shown against one without,
// per orbit position, opaque and transparent; the median difference is the
// overlay's cost, printed with its share of a frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include "../rm/HouseScene.h"
#include "../rm/RawGl.h"
#include "ControlScene.h"
#include "controls/view3d/KEVOR_3D.h"
#include "platform/forms/Extender.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/rm/RmDispatch.h"
#include "platform/win/WindowSystem.h"
#include "tools/demo_house/DemoContent.h"
#include "tools/gallery/FormsHost.h"

using Clock = std::chrono::steady_clock;
using automation::Variant;
using bench::Median;
namespace ids = kevor::View3DIds;

namespace {

constexpr int kWidth = 1024, kHeight = 768, kFrames = 300, kWarmUp = 3;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  // The software rasteriser on both sides.
  std::vector<rm::DeviceCandidate> devices;
  for (const auto& d : rm::DeviceCatalog::Devices())
    if (!d.hardware) devices.push_back(d);
  rm::DeviceCatalog::Inject(devices);

  win::WNDCLASS wc;
  wc.lpszClassName = "BenchView3D";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  const win::HWND hwnd =
      win::CreateWindowEx(0, "BenchView3D", "bench", win::WS_POPUP | win::WS_VISIBLE, 0, 0, kWidth, kHeight, 0);
  gallery::FormsHost host(hwnd);

  // The house, built before the clock starts: it stands for a loaded project.
  std::shared_ptr<rm::Direct3DRM> builder;
  rm::Direct3DRMCreate(builder);
  bench::HouseScene house = bench::BuildHouse(*builder);

  // Start-up: place the control, start it, load the house with the landscape, first frame.
  const Clock::time_point startUp = Clock::now();
  automation::PropertyBag bag;
  bag.WriteProperty("UseLandscape", Variant(int32_t(1)));
  bag.WriteProperty("MoveMode", Variant(int32_t(1)));
  bag.WriteProperty("LightPosition", Variant(int32_t(35)));
  const auto view = forms::PlaceUserControl(host, kevor::KEVOR_3D::kProgId, "KEVOR_3D1", 0, 0, kWidth, kHeight, &bag);
  if (!view) {
    std::fprintf(stderr, "the 3D control is not registered\n");
    return 1;
  }
  view->SetVisible(true);
  auto control = std::dynamic_pointer_cast<kevor::KEVOR_3D>(view->Object());
  view->callId(ids::Start);
  auto& r = control->Record();
  if (!r.RMViewport) {
    std::fprintf(stderr, "no software OpenGL device\n");
    return 1;
  }
  // Walls and window panes are the model; the furniture frames join the
  // content as placed objects do.
  std::shared_ptr<rm::Direct3DRMFrame> shell, houseWorld = house.meshes.front().first;
  builder->CreateFrame(nullptr, shell);
  for (const auto& [frame, mesh] : house.meshes)
    if (frame == houseWorld) shell->AddVisual(mesh);
  view->callId(ids::LoadFrame, {rm::ToVariant(shell), Variant::boolean(true), Variant::boolean(true)});
  for (const auto& [frame, mesh] : house.meshes)
    if (frame != houseWorld) r.ContentFrame->AddChild(frame);
  view->callId(ids::Render);
  const double startUpMs = Ms(Clock::now() - startUp);

  // The raw peer draws exactly what lies under the control's scene root.
  const bench::HouseScene same = bench::ControlScene(r);
  bench::RawGl raw(same, kWidth, kHeight, bench::ControlLens(r));
  if (!raw.Valid()) {
    std::fprintf(stderr, "raw OpenGL peer could not be set up\n");
    return 1;
  }
  std::printf("scene: %zu meshes, %zu triangles (house %zu, landscape and the rest %zu)\n", same.meshes.size(),
              same.triangles, house.triangles, same.triangles - house.triangles);

  // The scripted turn: the viewer circles the house at 60 units, 20 up, looking at its middle.
  const auto place = [&](int i) {
    const float a = 2 * 3.1415927f * float(i) / kFrames;
    const float x = 60 * std::sin(a), z = -60 * std::cos(a);
    r.CameraPivotFrame->AddTranslation(rm::D3DRMCOMBINE_REPLACE, 0, 0, 0);
    r.CameraPivotFrame->SetPosition(r.SceneFrame, x, 20, z);
    r.CameraPivotFrame->SetOrientation(r.SceneFrame, -x, -16, -z, 0, 1, 0);
  };
  std::vector<uint32_t> pixels;
  for (int i = 0; i < kWarmUp; ++i) {
    place(i);
    view->callId(ids::Render);
    raw.SetCamera(r.CameraFrame->WorldMatrix());
    raw.Frame(pixels);
  }
  std::vector<double> controlMs, rawMs, ratios;
  for (int i = 0; i < kFrames; ++i) {
    place(i);
    Clock::time_point t = Clock::now();
    view->callId(ids::Render);
    controlMs.push_back(Ms(Clock::now() - t));
    raw.SetCamera(r.CameraFrame->WorldMatrix());
    t = Clock::now();
    raw.Frame(pixels);
    rawMs.push_back(Ms(Clock::now() - t));
    ratios.push_back(controlMs.back() / rawMs.back());
  }
  // The floor map: one storey of 140 x 140 units around the orbit, its plan
  // divided into 16 rooms, the viewer inside it at every position.
  kevor::FloorRecord floor;
  floor.Key1 = 1;
  floor.Name = "Floor";
  std::vector<kevor::demo::PlanRect> rects = {{0, 0, 140, 140}};
  for (int16_t i = 0; i < 4; ++i)
    for (int16_t j = 0; j < 4; ++j) {
      rects.push_back({static_cast<int16_t>(35 * i), static_cast<int16_t>(35 * j), static_cast<int16_t>(35 * i + 35),
                       static_cast<int16_t>(35 * j + 35)});
      kevor::RoomRecord room;
      room.Key1 = 1;
      const float x0 = -70.0f + 35 * i, z0 = -70.0f + 35 * j;
      room.Points = {{x0, 0, z0}, {x0 + 35, 0, z0}, {x0 + 35, 0, z0 + 35}, {x0, 0, z0 + 35}};
      room.PointCount = 4;
      r.Rooms.Grow(r.RoomCount + 1);
      r.Rooms[++r.RoomCount] = room;
    }
  floor.Plan = kevor::demo::PlanMetafile(140, 140, rects);
  floor.FloorBox = {-70, -10, -70, 70, 50, 70};
  r.Floors.Grow(1);
  r.Floors[1] = floor;
  r.FloorCount = 1;
  control->PrivateChangeEtage(1);
  std::vector<double> overlayMs[2];
  for (int transparent = 0; transparent < 2; ++transparent) {
    r.UseMapTransparent = transparent != 0;
    for (int i = 0; i < kFrames; ++i) {
      place(i);
      view->callId(ids::Render);
      r.UseMap = 1;
      Clock::time_point t = Clock::now();
      control->Refresh();
      const double with = Ms(Clock::now() - t);
      r.UseMap = 0;
      t = Clock::now();
      control->Refresh();
      overlayMs[transparent].push_back(with - Ms(Clock::now() - t));
    }
  }
  if (!r.MapCamera.Visible && r.UseMap) std::fprintf(stderr, "the map was not shown\n");

  std::printf("frames: %d at %dx%d\n", kFrames, kWidth, kHeight);
  std::printf("frame (control): %.2f ms\n", Median(controlMs));
  std::printf("frame (raw OpenGL): %.2f ms\n", Median(rawMs));
  std::printf("startup to first frame: %.0f ms\n", startUpMs);
  const double frame = Median(controlMs);
  double worstShare = 0;
  for (int transparent = 0; transparent < 2; ++transparent) {
    const double overlay = Median(overlayMs[transparent]);
    worstShare = std::max(worstShare, overlay / frame);
    std::printf("floor map overlay per repaint (%s): %.3f ms, %.1f%% of a frame\n",
                transparent ? "transparent" : "opaque", overlay, 100 * overlay / frame);
  }
  std::printf("overlay share (worst, target 10%%): %.1f%%\n", 100 * worstShare);
  std::printf("ratio: %.3f\n", Median(ratios));
  view->Unsite();
  return 0;
}
