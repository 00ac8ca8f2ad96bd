// Renderer benchmark: a generated furnished house drawn at 1024 x 768 on the
// software rasteriser through the retained-mode layer and through a minimal
// raw OpenGL program with the same triangles and states, frames interleaved
// so that both see the same machine load. Prints both median frame times,
// the median pick time and the ratio of the two frame times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "HouseScene.h"
#include "RawGl.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/rm/Direct3DRMDevice.h"
#include "platform/rm/Direct3DRMViewport.h"
#include "platform/rm/DirectDraw.h"
#include "platform/win/WindowSystem.h"

using namespace rm;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kFrames = 40, kPicks = 300;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::shared_ptr<Direct3DRM> d3drm;
  Direct3DRMCreate(d3drm);
  const Clock::time_point buildStart = Clock::now();
  bench::HouseScene house = bench::BuildHouse(*d3drm);
  std::printf("scene: %zu meshes, %zu triangles, %zu textures, %zu transparent faces (built in %.0f ms)\n",
              house.meshes.size(), house.triangles, house.textures, house.transparentFaces,
              Ms(Clock::now() - buildStart));

  win::WNDCLASS wc;
  wc.lpszClassName = "BenchView";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  const win::HWND hwnd =
      win::CreateWindowEx(0, "BenchView", "bench", win::WS_POPUP | win::WS_VISIBLE, 0, 0, kWidth, kHeight, 0);
  std::shared_ptr<DirectDrawClipper> clipper;
  DirectDrawCreateClipper(0, clipper);
  clipper->SetHWnd(0, hwnd);
  std::shared_ptr<Direct3DRMDevice> device;
  if (FAILED(d3drm->CreateDeviceFromClipper(clipper, &DeviceCatalog::kRgbGuid, kWidth, kHeight, device))) {
    std::fprintf(stderr, "no software OpenGL device\n");
    return 1;
  }
  std::shared_ptr<Direct3DRMViewport> viewport;
  d3drm->CreateViewport(device, house.camera, 0, 0, kWidth, kHeight, viewport);
  const bench::Lens lens;
  viewport->SetField(float(lens.field));
  viewport->SetFront(float(lens.front));
  viewport->SetBack(float(lens.back));
  device->SetDither(true);
  device->SetTextureQuality(D3DRMTEXTURE_MIPLINEAR);
  device->SetQuality(138);
  device->SetRenderMode(3);

  bench::RawGl raw(house, kWidth, kHeight, lens);
  if (!raw.Valid()) {
    std::fprintf(stderr, "raw OpenGL peer could not be set up\n");
    return 1;
  }

  std::vector<uint32_t> rawPixels;
  const auto ours = [&] {
    viewport->Clear(D3DRMCLEAR_ALL);
    viewport->Render(house.scene);
    device->Update();
  };
  for (int i = 0; i < 3; ++i) {  // uploads and shader compilation happen here
    ours();
    raw.Frame(rawPixels);
  }
  std::vector<double> oursMs, rawMs;
  for (int i = 0; i < kFrames; ++i) {
    Clock::time_point t = Clock::now();
    ours();
    oursMs.push_back(Ms(Clock::now() - t));
    t = Clock::now();
    raw.Frame(rawPixels);
    rawMs.push_back(Ms(Clock::now() - t));
  }

  std::mt19937 random(12345);
  std::shared_ptr<Direct3DRMPickedArray> picks;
  viewport->Pick(kWidth / 2, kHeight / 2, picks);  // builds the hierarchies once
  std::vector<double> pickMs;
  int hits = 0;
  for (int i = 0; i < kPicks; ++i) {
    const int x = int(random() % kWidth), y = int(random() % kHeight);
    const Clock::time_point t = Clock::now();
    viewport->Pick(x, y, picks);
    pickMs.push_back(Ms(Clock::now() - t));
    hits += picks->GetSize() > 0;
  }

  // Pairs of frames drawn back to back share the machine's load; the median
  // of their ratios is steadier than the ratio of the medians.
  std::vector<double> ratios;
  for (size_t i = 0; i < oursMs.size(); ++i) ratios.push_back(oursMs[i] / rawMs[i]);
  const double o = Median(oursMs), r = Median(rawMs);
  std::printf("frame (layer): %.2f ms\n", o);
  std::printf("frame (raw OpenGL): %.2f ms\n", r);
  std::printf("picks that hit a mesh: %d of %d\n", hits, kPicks);
  std::printf("pick: %.3f\n", Median(pickMs));
  std::printf("ratio: %.3f\n", Median(ratios));
  return 0;
}
