// Scene-text export benchmark: the furnished bench house (about 300,000
// triangles) walked into triangle groups and written as the ray tracer's
// scene text, against a minimal writer that walks the same meshes and writes
// the same numbers (corners as x z y, texture coordinates, three decimals)
// with std::to_chars; both hand their text to the file in pieces of about a
// megabyte. Runs interleaved. Prints both medians and the ratio; then the time of a
// 640 x 480 photo of the demo house through the 3D control on the software
// rasteriser (export and ray tracing, one run).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../rm/HouseScene.h"
#include "NamedTextures.h"
#include "controls/services/DialogFrame.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/frmMsg.h"
#include "controls/view3d/KEVOR_3D.h"
#include "platform/forms/Extender.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/rm/DeviceCatalog.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Modal.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowSystem.h"
#include "tools/gallery/FormsHost.h"
#include "controls/render_export/RenderSceneText.h"
#include "controls/render_export/RenderSceneWalk.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/Direct3DRMTexture.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The system's export: walk into organizers, groups, lights and camera,
// written to the file as the control writes it.
size_t Export(const bench::HouseScene& house, const std::filesystem::path& file) {
  kevor::RenderSceneWalk walk([](const std::string&) { return true; }, 0xFFB3B3B3u);
  for (const auto& [frame, mesh] : house.meshes) walk.AddMesh(*mesh, 0, rm::D3DVECTOR{});
  kevor::RenderSceneInputs in;
  in.width = 640;
  in.height = 480;
  in.ambient = 0xFFB3B3B3u;
  in.sun = 0xFFE6E6E6u;
  in.light = {100, 200, 300};
  in.camera = {0, 2, -20};
  in.target = {0, 2, 480};
  in.pictureFolder = "/tmp/";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  size_t bytes = 0;
  const kevor::SceneTextFlush write = [&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    bytes += piece.size();
    return static_cast<bool>(out);
  };
  std::string text = kevor::GlobalsBlock(in.width, in.height);
  kevor::AppendSceneBody(text, walk.Organizers(), in, write);
  write(text);
  return bytes;
}

void Number(std::string& out, float v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 3);
  out.append(buf, r.ptr);
}

// The same numbers, written plainly into the file through a buffer of a
// megabyte, as the export hands its text on.
size_t Minimal(const bench::HouseScene& house, const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  size_t bytes = 0;
  std::string out;
  out.reserve((size_t{1} << 20) + 4096);
  for (const auto& [frame, mesh] : house.meshes) {
    std::shared_ptr<rm::Direct3DRMFace> face0;
    mesh->GetFace(0, face0);
    std::shared_ptr<rm::Direct3DRMTexture> texture;
    const bool textured = face0 && rm::SUCCEEDED(face0->GetTexture(texture)) && texture;
    for (uint32_t k = 0; k < mesh->GetFaceCount(); ++k) {
      std::shared_ptr<rm::Direct3DRMFace> face;
      mesh->GetFace(k, face);
      const uint32_t used = std::min<uint32_t>(face->GetVertexCount(), 4);
      if (used < 3) continue;
      rm::D3DVECTOR p[4], n;
      float u[4] = {}, v[4] = {};
      for (uint32_t i = 0; i < used; ++i) {
        face->GetVertex(i, p[i], n);
        if (textured) face->GetTextureCoordinates(i, u[i], v[i]);
      }
      const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (int t = 0; t < (used >= 4 ? 2 : 1); ++t) {
        for (int c : tris[t]) {
          Number(out, p[c].x);
          out += ' ';
          Number(out, p[c].z);
          out += ' ';
          Number(out, p[c].y);
          out += ' ';
        }
        if (textured)
          for (int c : tris[t]) {
            Number(out, u[c]);
            out += ' ';
            Number(out, v[c]);
            out += ' ';
          }
        out += "\r\n";
        if (out.size() >= size_t{1} << 20) {
          file.write(out.data(), static_cast<std::streamsize>(out.size()));
          bytes += out.size();
          out.clear();
        }
      }
    }
  }
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return bytes + out.size();
}

// A left click in the middle of a placed control, as a person makes it.
void Click(const forms::Control& c) {
  const win32::RECT& r = c.PixelRect();
  win32::POINT p{r.width() / 2, r.height() / 2};
  win::ClientToScreen(c.hWnd(), &p);
  win::InjectMouseMove(p);
  win::InjectMouseButton(win::MouseButton::Left, true, p);
  win::InjectMouseButton(win::MouseButton::Left, false, p);
}

// The demo house (with its furnishing) photographed at 640 x 480.
int Photo(const std::filesystem::path& demo) {
  constexpr int w = 640, h = 480;
  winfs::ScopedUserBase base;
  std::vector<rm::DeviceCandidate> devices;
  for (const auto& d : rm::DeviceCatalog::Devices())
    if (!d.hardware) devices.push_back(d);
  rm::DeviceCatalog::Inject(devices);
  kevor::LoadButtonLibrary();
  win::WNDCLASS wc;
  wc.lpszClassName = "BenchPhoto";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  const win::HWND hwnd = win::CreateWindowEx(0, "BenchPhoto", "bench", win::WS_POPUP | win::WS_VISIBLE, 0, 0, w, h, 0);
  gallery::FormsHost host(hwnd);
  const auto view = forms::PlaceUserControl(host, kevor::KEVOR_3D::kProgId, "KEVOR_3D1", 0, 0, w, h);
  if (!view) return 1;
  view->SetVisible(true);
  auto control = std::dynamic_pointer_cast<kevor::KEVOR_3D>(view->Object());
  view->callId(kevor::View3DIds::Start);
  if (!control->Record().RMViewport || !control->KVRender) {
    std::fprintf(stderr, "no software OpenGL device or no renderer\n");
    return 1;
  }
  winfs::WriteFileBytes(kevor::Mod_Global::AddBackslash(kevor::Mod_Global::GetSystemDir()) + "kv_tom32.ini",
                        winfs::ToWindows(demo / "DATABASE") + "\r\n");
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<kevor::frmMsg>(script, [](kevor::frmMsg& m) { Click(*m.Command3); });  // the furnishing: yes
  if (!view->callId(kevor::View3DIds::LoadFile, {automation::Variant(winfs::ToWindows(demo / "DEMOHAUS.ZUV"))})
           .toBool()) {
    std::fprintf(stderr, "the demo house did not load\n");
    return 1;
  }
  size_t pixels = 0;
  control->KVRender->advise([&](int n, std::vector<automation::Variant>&) { pixels += n == 3; });
  const Clock::time_point t0 = Clock::now();
  view->callId(kevor::View3DIds::ShowRenderer);
  const double ms = Ms(Clock::now() - t0);
  std::printf("photo of the demo house, %d x %d: %.0f ms (%zu pixels, %d placed objects)\n", w, h, ms, pixels,
              control->Record().PlacedObjectCount);
  return pixels == size_t{w} * h ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::shared_ptr<rm::Direct3DRM> d3drm;
  rm::Direct3DRMCreate(d3drm);
  bench::HouseScene house = bench::BuildHouse(*d3drm);
  bench::NameTextures(house);
  std::printf("scene: %zu meshes, %zu triangles, %zu textures\n", house.meshes.size(), house.triangles,
              house.textures);

  const auto dir = std::filesystem::temp_directory_path() / "kv-bench-render-export";
  std::filesystem::create_directories(dir);
  std::vector<double> ours, peer;
  size_t oursBytes = 0, peerBytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    Clock::time_point t0 = Clock::now();
    oursBytes = Export(house, dir / "OUT.RL");
    ours.push_back(Ms(Clock::now() - t0));
    t0 = Clock::now();
    peerBytes = Minimal(house, dir / "MINIMAL.TXT");
    peer.push_back(Ms(Clock::now() - t0));
  }
  std::filesystem::remove_all(dir);
  const double o = Median(ours), p = Median(peer);
  std::printf("scene text export: %.1f ms (%zu bytes)\n", o, oursBytes);
  std::printf("minimal to_chars writer: %.1f ms (%zu bytes)\n", p, peerBytes);
  std::printf("ratio: %.2f\n", o / p);
  if (argc > 1 && std::string(argv[1]) == "--no-photo") return 0;
  std::error_code ec;
  const auto demo = std::filesystem::canonical("/proc/self/exe", ec).parent_path().parent_path() / "demo";
  return Photo(demo);
}
