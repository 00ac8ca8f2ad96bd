// The 3D control as the main program places it: started on its window, a
// generated scene of a few boxes (one wooden, with a texture) in the summer
// landscape, turned slowly by a timer; the buttons below switch the
// landscape and the sun; "Demohaus" opens the generated two-storey house in
// walk mode, where the mouse walks, "Karte" switches the floor map (camera
// marker, footprints, none) and "Transparent" lays it over the view.
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "controls/view3d/KEVOR_3D.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Timer.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/rm/RmDispatch.h"
#include "tools/demo_house/DemoContent.h"
#include "tools/gallery/FormsHost.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/View3DHost.h"

namespace gallery {

namespace {

using automation::Variant;

constexpr const char* kPage3D = "3D view";

// A box from (x0, y0, z0) to (x1, y1, z1), faces clockwise from outside, with
// texture coordinates over each face.
std::shared_ptr<rm::Direct3DRMMeshBuilder> Block(rm::Direct3DRM& d3drm, float x0, float y0, float z0, float x1,
                                                 float y1, float z1, rm::D3DCOLOR colour) {
  std::shared_ptr<rm::Direct3DRMMeshBuilder> mb;
  d3drm.CreateMeshBuilder(mb);
  struct P {
    float x, y, z;
  };
  const P c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                  {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  // Each face listed clockwise as seen from outside the box.
  const int faces[6][4] = {{0, 3, 2, 1}, {5, 6, 7, 4}, {4, 7, 3, 0}, {1, 2, 6, 5}, {3, 7, 6, 2}, {4, 0, 1, 5}};
  const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  for (int f = 0; f < 6; ++f) {
    const int32_t n = mb->AddNormal(normals[f][0], normals[f][1], normals[f][2]);
    rm::D3DRMFACECORNER corners[4];
    for (int i = 0; i < 4; ++i) {
      const P& p = c[faces[f][i]];
      const auto v = static_cast<uint32_t>(mb->AddVertex(p.x, p.y, p.z));
      mb->SetTextureCoordinates(v, uv[i][0], uv[i][1]);
      corners[i] = {v, n};
    }
    mb->AddFace(corners);
  }
  mb->SetColor(colour);
  return mb;
}

// A 64 x 64 wood-grain picture as a 24-bit BMP file.
void WriteWood(const std::filesystem::path& path) {
  const int w = 64, h = 64, stride = w * 3;
  std::vector<uint8_t> bmp(54 + stride * h);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  bmp[26] = 1, bmp[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double ring = 0.5 + 0.5 * std::sin(x * 0.45 + 3 * std::sin(y * 0.08));
      uint8_t* p = &bmp[54 + y * stride + x * 3];
      p[2] = static_cast<uint8_t>(150 + 60 * ring);  // BMP rows hold blue, green, red
      p[1] = static_cast<uint8_t>(95 + 40 * ring);
      p[0] = static_cast<uint8_t>(50 + 20 * ring);
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
}

struct View3DDemo {
  std::unique_ptr<FormsHost> host;
  forms::ExtenderRef view;
  std::shared_ptr<kevor::KEVOR_3D> control;
  std::unique_ptr<forms::Timer> turn;
  std::vector<std::shared_ptr<forms::CommandButton>> buttons;
  std::shared_ptr<rm::Direct3DRMFrame> model;
};

void LoadScene(View3DDemo& d) {
  auto& r = d.control->Record();
  if (!r.D3DRM) return;
  auto& d3drm = *r.D3DRM;
  const auto woodFile = d.control->WorkDir().LinuxPath() / "wood.bmp";
  WriteWood(woodFile);
  std::shared_ptr<rm::Direct3DRMTexture> wood;
  d3drm.LoadTexture(woodFile.string(), wood);
  d3drm.CreateFrame(nullptr, d.model);
  auto floor = Block(d3drm, -6, -0.2f, -4, 6, 0, 4, 0xFFB0B0A8);
  auto table = Block(d3drm, -1.5f, 0, -1, 1.5f, 1.2f, 1, 0xFFFFFFFF);
  if (wood) table->SetTexture(wood);
  auto tower = Block(d3drm, 3, 0, -3, 4.5f, 4, -1.5f, 0xFFC03030);
  auto cube = Block(d3drm, -5, 0, 1.5f, -3, 2, 3.5f, 0xFF3060C0);
  auto pane = Block(d3drm, -4, 0, -3.5f, -1, 2.5f, -3.3f, 0x8060C0E0);  // transparent glass
  for (const auto& m : {floor, table, tower, cube, pane}) d.model->AddVisual(m);
  d.view->callId(kevor::View3DIds::LoadFrame, {rm::ToVariant(d.model)});
}

// The generated house with its two floors, plans and rooms (without its
// furnishing, whose catalogue is not here), opened as a project in walk mode
// at its entrance, with the floor map and its camera marker.
void OpenDemoHouse(View3DDemo& d) {
  d.turn->SetEnabled(false);
  auto spec = kevor::demo::DemoHouse();
  spec.groups.clear();
  const auto file = d.control->WorkDir().LinuxPath() / "DEMOHAUS.ZUV";
  if (!kevor::demo::WriteCompressed(file, kevor::demo::ProjectBody(spec))) return;
  d.view->put("MoveMode", Variant(int32_t(1)));
  d.view->put("UseMap", Variant(int32_t(1)));
  d.view->call("LoadFile", {Variant(d.control->WorkDir().Path() + "\\DEMOHAUS.ZUV")});
}

void Create3D(HWND parent, const RECT& area) {
  static std::vector<std::unique_ptr<View3DDemo>> demos;
  auto demo = std::make_unique<View3DDemo>();
  View3DDemo& d = *demo;
  demos.push_back(std::move(demo));
  d.host = std::make_unique<FormsHost>(parent);
  d.view = PlaceView3D(*d.host, area);
  if (!d.view) return;
  d.control = std::dynamic_pointer_cast<kevor::KEVOR_3D>(d.view->Object());
  d.view->put("UseLandscape", Variant(int32_t(1)));
  d.view->put("LightAngle", Variant(int32_t(40)));
  d.view->call("Start");
  LoadScene(d);

  View3DDemo* self = &d;
  PlaceButtonRow(*d.host, area, {
      {"Sommer", [self] { self->view->put("UseLandscape", Variant(int32_t(1))); LoadScene(*self); }},
      {"Winter", [self] { self->view->put("UseLandscape", Variant(int32_t(2))); LoadScene(*self); }},
      {"Ohne Landschaft", [self] { self->view->put("UseLandscape", Variant(int32_t(0))); LoadScene(*self); }},
      {"Sonne +45\xC2\xB0", [self] {
         const int32_t a = self->view->get("LightAngle").toI4();
         self->view->put("LightAngle", Variant(int32_t(a >= 315 ? 0 : a + 45)));
         self->view->call("Render");
       }},
      {"Drehen", [self] { self->turn->SetEnabled(!self->turn->Enabled()); }},
      {"Demohaus", [self] { OpenDemoHouse(*self); }},
      {"Karte", [self] {
         const int32_t m = self->view->get("UseMap").toI4();
         self->view->put("UseMap", Variant(int32_t(m >= 2 ? 0 : m + 1)));
         self->view->call("Render");
       }},
      {"Transparent", [self] {
         self->view->put("UseMapTransparent", Variant::boolean(!self->view->get("UseMapTransparent").toBool()));
         self->view->call("Render");
       }},
  }, d.buttons, 76, 80);

  // Turns the model a little on every tick, as dragging in rotate mode would.
  d.turn = std::make_unique<forms::Timer>();
  d.turn->SetInterval(40);
  d.turn->TimerEvent().connectForSourceLife([self] {
    auto& r = self->control->Record();
    if (!r.WorldFrame) return;
    r.WorldFrame->AddRotation(rm::D3DRMCOMBINE_BEFORE, 0, 1, 0, 0.02f);
    self->view->call("Render");
  });
  d.turn->SetEnabled(true);
}

const GalleryRegistration k3D{Sample{"3D view: generated scene in the landscape, turning", 640, 480, Create3D, kPage3D}};

}  // namespace

}  // namespace gallery
