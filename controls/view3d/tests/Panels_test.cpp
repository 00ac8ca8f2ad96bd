// The tool panels of the 3D view: one panel at a time, the slider set up for
// each task, the catalogues' folders and map mode, and the light slider
// applied through the panel's own event after a real drag.
#include <filesystem>

#include "View3DFixture.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/cDIBSection.h"
#include "controls/widgets/KVPanel.h"
#include "platform/fs/Paths.h"
#include "platform/gdi/Gdi.h"
#include "platform/rm/Color.h"
#include "platform/win/MessageLoop.h"

namespace kevor::test {
namespace {

class ViewPanels : public View3DTest {
 protected:
  void SetUp() override {
    View3DTest::SetUp();
    if (!HaveSoftwareDevice()) GTEST_SKIP() << "no software rasteriser";
    Place(400, 320);
    Call(ids::Start);
    ASSERT_TRUE(R().RMViewport);
  }
  std::vector<forms::ExtenderRef> Panels() {
    return {control->Panel1, control->ListPanel, control->KameraList, control->RaumList, control->TomTextur,
            control->TomObject};
  }
  // A drag on the slider's track of Panel1, released: the panel raises Change.
  void SlideTo(int y) {
    auto panel = std::dynamic_pointer_cast<KVPanel>(control->Panel1->Object());
    ASSERT_TRUE(panel);
    const win32::HWND h = panel->HolderBox()->hWnd();
    auto at = [h](int x, int yy) {
      POINT p{x, yy};
      win::ClientToScreen(h, &p);
      return p;
    };
    win::InjectMouseMove(at(30, 150));
    win::DoEvents();
    win::InjectMouseButton(win::MouseButton::Left, true, at(30, 150));
    win::DoEvents();
    win::InjectMouseMove(at(30, y));
    win::DoEvents();
    win::InjectMouseButton(win::MouseButton::Left, false, at(30, y));
    win::DoEvents();
  }
};

TEST_F(ViewPanels, EachOpeningShowsItsPanelAlone) {
  struct Case {
    automation::DispId method;
    int panel;  // index in Panels()
  } cases[] = {{ids::ShowEditCamera, 2},    {ids::ShowEditLightAngle, 0}, {ids::ShowEditColor, 1},
               {ids::ShowEditRoom, 3},      {ids::ShowEditLightPower, 0}, {ids::ShowEditTransparency, 1},
               {ids::ShowInsertTextur, 4},  {ids::ShowEditLightColor, 0}, {ids::ShowInsertObject, 5},
               {ids::ShowEditLensField, 0}};
  for (const Case& c : cases) {
    Call(c.method);
    const auto panels = Panels();
    for (size_t i = 0; i < panels.size(); ++i)
      EXPECT_EQ(panels[i]->Visible(), static_cast<int>(i) == c.panel) << std::hex << c.method << " panel " << i;
  }
  // The slider's range and value for each task.
  Put(ids::LightAngle, Variant(int32_t(90)));
  Call(ids::ShowEditLightAngle);
  EXPECT_EQ(control->Panel1->get("Max").toI4(), 360);
  EXPECT_EQ(control->Panel1->get("Value").toI4(), 90);
  EXPECT_EQ(R().PanelMode, 1);
  R().LensField = 0.75f;
  Call(ids::ShowEditLensField);
  EXPECT_EQ(control->Panel1->get("Value").toI4(), 8) << "7.5 rounds to even";
  EXPECT_EQ(R().PanelMode, 2);
  R().SunLight->SetColorRGB(0.9f, 0.9f, 0.9f);
  Call(ids::ShowEditLightPower);
  EXPECT_EQ(control->Panel1->get("Value").toI4(), 90);
  EXPECT_EQ(R().PanelMode, 4);
}

TEST_F(ViewPanels, CataloguesOpenAtTheirFolderOrTheRoot) {
  std::vector<int32_t> modes;
  const int cookie = control->advise([&](int n, std::vector<Variant>& a) {
    if (n == ids::evOnNewMapMode) modes.push_back(a[0].toI4());
  });
  // A photo on the view: the object catalogue drops it before the new map
  // mode repaints, so the live frame shows.
  auto photo = std::make_shared<cDIBSection>();
  ASSERT_TRUE(photo->Create(400, 320));
  const win32::RECT all{0, 0, 400, 320};
  const auto magenta = gdi::CreateSolidBrush(0xFF00FF);
  gdi::FillRect(photo->hdc(), &all, magenta);
  gdi::DeleteObject(magenta);
  R().RenderPicture = photo;
  R().RenderDC = static_cast<int32_t>(photo->hdc());
  control->Refresh();
  ASSERT_EQ(Pixel(100, 250), 0xFF00FFu);
  Call(ids::ShowInsertObject);
  EXPECT_EQ(R().RenderDC, 0);
  for (auto [x, y] : {std::pair{100, 250}, {20, 300}, {200, 160}}) EXPECT_NE(Pixel(x, y), 0xFF00FFu) << x << "," << y;
  Call(ids::ShowInsertObject);
  EXPECT_EQ(modes, std::vector<int32_t>{2}) << "raised only when the mode changes";
  EXPECT_EQ(R().UseMap, 2);
  const std::string root = Mod_Global::AddBackslash(R().DatabasePath);
  EXPECT_EQ(R().ObjectFolder, root + "OBJECTS");
  R().TextureFolder = root + "TEXTURES\\gone";
  Call(ids::ShowInsertTextur);
  EXPECT_EQ(R().TextureFolder, root + "TEXTURES") << "a folder deleted since opens at the root";
  control->unadvise(cookie);
}

TEST_F(ViewPanels, LightSliderAppliedThroughItsEvent) {
  R().SunLight->SetColorRGB(0.9f, 0.9f, 0.9f);
  Call(ids::ShowEditLightPower);
  SlideTo(120);
  const int32_t v = control->Panel1->get("Value").toI4();
  ASSERT_GT(v, 0);
  ASSERT_LT(v, 100);
  const float k = v / 100.0f;
  EXPECT_NEAR(rm::D3DRMColorGetRed(R().SunLight->GetColor()), k, 0.005);
  EXPECT_NEAR(rm::D3DRMColorGetBlue(R().SunLight->GetColor()), k, 0.005);
  EXPECT_NEAR(rm::D3DRMColorGetGreen(R().AmbientLight->GetColor()), std::max(k - 0.2f, 0.0f), 0.005);
  // A black sun starts again from grey instead of dividing by zero.
  R().SunLight->SetColorRGB(0, 0, 0);
  Call(ids::ShowEditLightPower);
  SlideTo(60);
  const int32_t w = control->Panel1->get("Value").toI4();
  EXPECT_NEAR(rm::D3DRMColorGetRed(R().SunLight->GetColor()), w / 100.0f, 0.005);
}

}  // namespace
}  // namespace kevor::test
