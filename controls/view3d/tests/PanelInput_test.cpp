// The tool panels and menus of the 3D view on the demo house, used through
// real input: double clicks on the viewpoint and room lists, the furnishing
// and floor menus opened by right clicks on the map, a panel dragged by its
// caption, and a swatch dragged from the palette onto a wall.
#include <cmath>

#include "ProjectFixture.h"
#include "controls/panels/DragPayload.h"
#include "controls/panels/KVTomPanel.h"
#include "controls/panels/TOM.h"
#include "platform/forms/DragDrop.h"
#include "platform/present/Headless.h"
#include "platform/rm/Color.h"

namespace kevor::test {
namespace {

constexpr const char* kChair1 = "00000002DEMO0002AAAAAAAA";
constexpr const char* kChair2 = "00000003DEMO0003AAAAAAAA";
constexpr int kListRow = 16;    // rows of the viewpoint and room lists
constexpr int kSwatchRow = 60;  // rows of the palette

class PanelInput : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    if (IsSkipped()) return;
    form->Move(0, 0, 720 * 15, 540 * 15);
    ext->Move(0, 0, 480 * 15, 360 * 15);
    Yes();  // load the furnishing
    ASSERT_TRUE(Load(Write(demo::DemoHouse())));
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }
  void TearDown() override {
    forms::ResetDrag();
    ProjectTest::TearDown();
  }
  static void Pump() {
    for (int i = 0; i < 50 && win::DoEvents(); ++i) {
    }
  }
  // Time enough after a click that the next is no double click.
  static void Pause() { win::AdvanceTime(std::chrono::milliseconds(1000)); }
  static win32::HWND ListWindow(const forms::ExtenderRef& panel) {
    return panel->Object()->FindControl("FL")->hWnd();
  }
  void DoubleClickRow(const forms::ExtenderRef& panel, int row) {
    present::DoubleClick(ListWindow(panel), 20, row * kListRow + kListRow / 2);
    Pump();
    Pause();
  }
  void ClickView(int x, int y, win::MouseButton b = win::MouseButton::Left) {
    present::Click(control->hWnd(), x, y, b);
    Pump();
    Pause();
  }
  rm::D3DVECTOR Eye() {
    rm::D3DVECTOR p{};
    R().CameraPivotFrame->GetPosition(R().SceneFrame, p);
    return p;
  }
  int32_t IndexOf(const std::string& id) {
    for (int32_t i = 1; i <= R().PlacedObjectCount; ++i)
      if (R().PlacedObjects[i].Id == id) return i;
    return 0;
  }
  // A menu item's text as the menu shows it.
  static std::string Text(const forms::Menu& item) {
    std::string t = item.Caption();
    std::erase(t, '&');
    return t;
  }
  // The view without a map and unchanged, and a pixel right of the panels
  // (the catalogues reach to 208) that shows a project mesh.
  bool WallToDropOn(int& x, int& y, int32_t& data) {
    Put(ids::UseMap, Variant(int32_t(0)));
    Call(ids::Render);
    R().Dirty = false;
    for (y = 60; y < 340; y += 10)
      for (x = 260; x < 470; x += 10) {
        std::string name;
        if (control->PickedMeshGetInfo(static_cast<float>(x), static_cast<float>(y), name, data) && data >= 1 &&
            data <= R().MeshOverrideCount)
          return true;
      }
    return false;
  }
};

TEST_F(PanelInput, DoubleClicksOnTheListsJumpToViewpointsAndRooms) {
  KEVOR_3DRecord& r = R();
  ASSERT_GE(r.CameraPositionCount, 2);
  Call(ids::ShowEditCamera);
  ASSERT_TRUE(control->KameraList->Visible());
  DoubleClickRow(control->KameraList, 1);
  EXPECT_FALSE(control->KameraList->Visible());
  const CameraPositionRecord& vp = r.CameraPositions[2];
  EXPECT_NEAR(Eye().x, vp.X, 1e-3);
  EXPECT_NEAR(Eye().y, vp.Y, 1e-3);
  EXPECT_NEAR(Eye().z, vp.Z, 1e-3);

  // The room list: row 0 is the first floor's heading (nothing happens),
  // row 1 its first room.
  int32_t room = 0;
  for (int32_t k = 1; k <= r.RoomCount && !room; ++k)
    if (r.Rooms[k].Key1 == r.Floors[1].Key1 && r.Rooms[k].Key2 == r.Floors[1].Key2) room = k;
  ASSERT_GT(room, 0);
  Call(ids::ShowEditRoom);
  const rm::D3DVECTOR before = Eye();
  DoubleClickRow(control->RaumList, 0);
  EXPECT_TRUE(control->RaumList->Visible());
  EXPECT_EQ(Eye(), before);
  DoubleClickRow(control->RaumList, 1);
  EXPECT_FALSE(control->RaumList->Visible());
  const RoomRecord& rr = r.Rooms[room];
  double mx = 0, mz = 0;
  for (int32_t i = 0; i < rr.PointCount; ++i) mx += rr.Points[i].X, mz += rr.Points[i].Z;
  mx /= rr.PointCount;
  mz /= rr.PointCount;
  EXPECT_NEAR(Eye().x, mx, 1.0);  // whole units: the sums and the mean are rounded
  EXPECT_NEAR(Eye().z, mz, 1.0);
  EXPECT_EQ(Eye().x, std::round(Eye().x));
  EXPECT_EQ(Eye().y, std::nearbyint(rr.Points[0].Y + 16.0f));
}

TEST_F(PanelInput, MenusOpenedByRightClicksOnTheMapRunTheirCommands) {
  KEVOR_3DRecord& r = R();
  Put(ids::MoveMode, Variant(int32_t(1)));
  Put(ids::UseMap, Variant(int32_t(2)));
  Call(ids::Render);
  ASSERT_TRUE(r.MapCamera.Visible);
  const int32_t floor = r.CurrentFloor;
  ASSERT_GT(floor, 0);
  const int32_t c1 = IndexOf(kChair1), c2 = IndexOf(kChair2);
  ASSERT_TRUE(c1 && c2);
  ASSERT_EQ(r.PlacedObjects[c1].FloorKey1, r.Floors[floor].Key1) << "the chairs stand on the shown floor";
  const int32_t count = r.PlacedObjectCount;
  const int32_t chairs = r.FurnishingGroups[2].InstanceCount;

  // Copy one chair, delete the other, paste beside them.
  script.expectMenuText(Text(*control->M_Copy));
  ClickView(r.PlacedObjects[c1].MapX, r.PlacedObjects[c1].MapY, win::MouseButton::Right);
  EXPECT_TRUE(r.ClipboardFull);
  EXPECT_EQ(r.ClipboardId, kChair1);
  r.Dirty = false;
  Call(ids::Render);
  script.expectMenuText(Text(*control->M_Delete));
  ClickView(r.PlacedObjects[c2].MapX, r.PlacedObjects[c2].MapY, win::MouseButton::Right);
  EXPECT_EQ(IndexOf(kChair2), 0);
  EXPECT_EQ(r.PlacedObjectCount, count - 1);
  EXPECT_EQ(r.FurnishingGroups[2].InstanceCount, chairs - 1);
  EXPECT_TRUE(r.Dirty);
  Call(ids::Render);
  const int px = r.PlacedObjects[IndexOf(kChair1)].MapX + 30, py = r.PlacedObjects[IndexOf(kChair1)].MapY;
  script.expectMenuText(Text(*control->M_Insert));
  ClickView(px, py, win::MouseButton::Right);
  EXPECT_EQ(r.PlacedObjectCount, count);
  EXPECT_EQ(r.FurnishingGroups[2].InstanceCount, chairs);
  EXPECT_NE(r.PlacedObjects[count].Id, kChair1) << "the pasted chair has an identifier of its own";

  // The floor menu over the camera map: the other floor, the viewer at its height.
  ASSERT_GE(r.FloorCount, 2);
  const int32_t other = floor == 1 ? 2 : 1;
  Put(ids::UseMap, Variant(int32_t(1)));
  Call(ids::Render);
  ASSERT_TRUE(r.MapCamera.Visible);
  script.expectMenuText(Text(*control->M_Etage(other)));
  ClickView(r.MapCamera.X + 40, r.MapCamera.Y, win::MouseButton::Right);
  EXPECT_EQ(r.CurrentFloor, other);
  EXPECT_NEAR(Eye().y, r.Floors[other].FloorBox[1] + 16, 1e-3);
}

// A panel dragged by its caption stays where it was let go, also after it
// was closed and opened again, on a view with a border.
TEST_F(PanelInput, ADraggedPanelKeepsItsPlace) {
  Put(ids::BorderStyle, Variant(int16_t(1)));
  Call(ids::ShowEditCamera);
  const auto& panel = control->KameraList;
  const double left = panel->Left(), top = panel->Top();
  present::Drag(panel->hWnd(), {20, 8}, {60, 40});
  Pump();
  Pause();
  EXPECT_EQ(panel->Left(), left + 40);
  EXPECT_EQ(panel->Top(), top + 32);
  Call(ids::ShowEditColor);
  Call(ids::ShowEditCamera);
  POINT at{0, 0};
  win::MapWindowPoints(panel->hWnd(), control->hWnd(), &at, 1);
  EXPECT_EQ(at.x, left + 40);
  EXPECT_EQ(at.y, top + 32);
}

// A colour swatch released with the right button starts the drag of the
// palette; a click on a wall drops its colour there.
TEST_F(PanelInput, ASwatchDraggedOntoAWallColoursIt) {
  KEVOR_3DRecord& r = R();
  int x = 0, y = 0;
  int32_t data = 0;
  ASSERT_TRUE(WallToDropOn(x, y, data));

  Call(ids::ShowEditColor);
  const auto& palette = control->ListPanel;
  present::Click(ListWindow(palette), 20, kSwatchRow + kSwatchRow / 2);  // select the second swatch
  Pump();
  Pause();
  present::Click(ListWindow(palette), 20, kSwatchRow + kSwatchRow / 2, win::MouseButton::Right);
  Pump();
  ASSERT_TRUE(forms::IsDragging());
  EXPECT_EQ(forms::DragSource(), palette.get());
  const auto parts = DragPayload::Split(palette->Tag().toString());
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->kind, "COLOR");
  const auto ole = static_cast<uint32_t>(std::stoul(parts->value));

  ClickView(x, y);
  EXPECT_FALSE(forms::IsDragging());
  EXPECT_TRUE(r.Dirty);
  const MeshOverride& o = r.MeshOverrides[data];
  EXPECT_EQ(o.Changed, 1);
  const auto c = static_cast<rm::D3DCOLOR>(o.Color);
  EXPECT_NEAR(rm::D3DRMColorGetRed(c) * 255, ole & 0xFF, 0.5);
  EXPECT_NEAR(rm::D3DRMColorGetGreen(c) * 255, (ole >> 8) & 0xFF, 0.5);
  EXPECT_NEAR(rm::D3DRMColorGetBlue(c) * 255, (ole >> 16) & 0xFF, 0.5);
  int32_t shown = 0;
  std::string texture;
  std::shared_ptr<rm::Direct3DRMTexture> t;
  ASSERT_TRUE(control->PickedMeshGetMaterial(static_cast<float>(x), static_cast<float>(y), shown, texture, t));
  EXPECT_EQ(static_cast<rm::D3DCOLOR>(shown) & 0xFFFFFF, c & 0xFFFFFF);
}

// A texture tile pressed with the right button drags the catalogue with the
// palette's icon; a click on a wall puts the texture there.
TEST_F(PanelInput, ATextureDraggedFromTheCatalogueLandsOnAWall) {
  KEVOR_3DRecord& r = R();
  int x = 0, y = 0;
  int32_t data = 0;
  ASSERT_TRUE(WallToDropOn(x, y, data));

  const std::string oak = ObjectFile(demo::kOakTexture);
  r.TextureFolder = oak.substr(0, oak.rfind('\\'));
  control->ListPanel->SetDragIcon(control->Image1[4]->Picture());  // as a saved control reads it
  Call(ids::ShowInsertTextur);
  auto* panel = dynamic_cast<KVTomPanel*>(control->TomTextur->Object().get());
  ASSERT_TRUE(panel);
  TOM& tom = panel->FL();
  int32_t tile = 0;
  for (int32_t i = 1; i <= tom.ListCount() && !tile; ++i)
    if (tom.Item(i).find("EICHE") != std::string::npos) tile = i;
  ASSERT_GT(tile, 0);
  present::Click(tom.BN().at(static_cast<size_t>(tile))->hWnd(), 30, 20, win::MouseButton::Right);
  Pump();
  ASSERT_TRUE(forms::IsDragging());
  EXPECT_EQ(forms::DragSource(), control->TomTextur.get());
  EXPECT_EQ(control->TomTextur->DragIcon(), control->ListPanel->DragIcon());
  EXPECT_EQ(control->TomTextur->Tag().toString(), "TEXTURE|" + oak);

  const int32_t counter = r.TextureCounter;
  ClickView(x, y);
  EXPECT_FALSE(forms::IsDragging());
  EXPECT_EQ(r.TextureCounter, counter + 1);
  EXPECT_TRUE(r.Dirty);
  EXPECT_EQ(r.MeshOverrides[data].TexturePath, oak);
}

}  // namespace
}  // namespace kevor::test
