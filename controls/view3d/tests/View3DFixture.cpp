/*
 * Provides the test fixture for the 3D control and small box models for its scenes. SetUp builds
 * up a dialog test, a private user folder, a fresh device enumeration fed with one injected
 * software-backed device, and a shown form. TearDown undoes these in reverse order, detaching a
 * placed control from the form before the form is unloaded. Place must run before Pixel, the mouse
 * helpers or the dispatch helpers, since they use the control's window or its extender.
 */
#include "View3DFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"

namespace kevor::test {

namespace {

struct V {
  float x, y, z;
};
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// Each face adds its own four vertices and one normal, so the box holds 24 vertices and 6 normals.
// For face {0,1,2,3} with h = 1, the edges (2,0,0) and (2,2,0) cross to (0,0,4) and the face
// centre is (0,0,-1). Their dot product is -4, so the corners are added in the order 3,2,1,0.
std::shared_ptr<rm::Direct3DRMMeshBuilder> Box(rm::Direct3DRM& d3drm, float h, rm::D3DCOLOR colour) {
  std::shared_ptr<rm::Direct3DRMMeshBuilder> mb;
  d3drm.CreateMeshBuilder(mb);
  const V c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
  const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 5, 6, 2}, {0, 1, 5, 4}, {3, 2, 6, 7}};
  for (const auto& f : faces) {
    V p[4];
    for (int i = 0; i < 4; ++i) p[i] = c[f[i]];
    const V centre{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2, (p[0].z + p[2].z) / 2};
    // Clockwise as seen from outside: the corner cross product points outwards.
    const bool flip = Dot(Cross(Sub(p[1], p[0]), Sub(p[2], p[0])), centre) < 0;
    // Dividing the face centre by h gives a unit outward normal for positive h, e.g. (0,0,-h)
    // becomes (0,0,-1).
    const V n{centre.x / h, centre.y / h, centre.z / h};
    const int32_t normal = mb->AddNormal(n.x, n.y, n.z);
    rm::D3DRMFACECORNER corners[4];
    for (int i = 0; i < 4; ++i) {
      const V& q = p[flip ? 3 - i : i];
      corners[i] = {static_cast<uint32_t>(mb->AddVertex(q.x, q.y, q.z)), normal};
    }
    mb->AddFace(corners);
  }
  mb->SetColor(colour);
  return mb;
}

std::shared_ptr<rm::Direct3DRMFrame> BoxFrame(rm::Direct3DRM& d3drm, float half, rm::D3DCOLOR colour) {
  std::shared_ptr<rm::Direct3DRMFrame> frame;
  d3drm.CreateFrame(nullptr, frame);
  frame->AddVisual(Box(d3drm, half, colour));
  return frame;
}

void View3DTest::SetUp() {
  DialogTest::SetUp();
  base = std::make_unique<winfs::ScopedUserBase>();
  view3d::ResetDeviceEnumeration();
  UseDevices({"RGB Emulation"});
  form = std::make_shared<forms::Form>();
  form->Load();
  form->Show();
}

void View3DTest::TearDown() {
  if (ext) form->Remove(*ext);
  ext.reset();
  control.reset();
  form->Unload();
  form.reset();
  view3d::ResetDeviceEnumeration();
  rm::DeviceCatalog::Restore();
  base.reset();
  DialogTest::TearDown();
}

KEVOR_3D& View3DTest::Place(int w, int h, const automation::PropertyBag* bag) {
  constexpr double kTwips = 15;
  // The form takes twips at 15 per pixel, so the default 160 x 120 becomes 2400 x 1800.
  ext = forms::PlaceUserControl(*form, KEVOR_3D::kProgId, "KEVOR_3D1", 0, 0, w * kTwips, h * kTwips, bag);
  EXPECT_TRUE(ext);
  ext->SetVisible(true);
  control = std::dynamic_pointer_cast<KEVOR_3D>(ext->Object());
  return *control;
}

void View3DTest::UseDevices(const std::vector<std::string>& names) {
  std::vector<rm::DeviceCandidate> list;
  uint8_t n = 1;
  for (const auto& name : names) {
    rm::DeviceCandidate d;
    // Data1 numbers the candidates from 1 so their identifiers differ. Whatever the name, each
    // candidate opens the software device; only the hardware flag follows a "HAL" in the name.
    d.guid.Data1 = n++;
    d.name = name;
    d.description = name;
    d.hardware = name.find("HAL") != std::string::npos;
    d.open = [] { return rm::DeviceCatalog::OpenSoftware(); };
    list.push_back(std::move(d));
  }
  rm::DeviceCatalog::Inject(std::move(list));
}

bool View3DTest::HaveSoftwareDevice() { return rm::DeviceCatalog::OpenSoftware() != nullptr; }

uint32_t View3DTest::Pixel(int x, int y) {
  const win32::HDC dc = win::GetDC(control->hWnd());
  const uint32_t c = gdi::GetPixel(dc, x, y);
  win::ReleaseDC(control->hWnd(), dc);
  // COLORREF (red low) to 0x00RRGGBB.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

namespace {
POINT ScreenOf(win32::HWND h, int x, int y) {
  POINT p{x, y};
  win::ClientToScreen(h, &p);
  return p;
}
}  // namespace

// Client coordinates are turned into screen ones before injection, and DoEvents lets the control
// handle the input before the call returns.
void View3DTest::MouseTo(int x, int y) {
  win::InjectMouseMove(ScreenOf(control->hWnd(), x, y));
  win::DoEvents();
}
void View3DTest::MousePress(int x, int y, win::MouseButton b) {
  win::InjectMouseButton(b, true, ScreenOf(control->hWnd(), x, y));
  win::DoEvents();
}
void View3DTest::MouseRelease(int x, int y, win::MouseButton b) {
  win::InjectMouseButton(b, false, ScreenOf(control->hWnd(), x, y));
  win::DoEvents();
}

}  // namespace kevor::test
