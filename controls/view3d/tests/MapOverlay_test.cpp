// The floor map over the 3D view: plans and floor changes, the layout and the
// camera marker, footprints, the room caption, raster operations, plans that
// do not load, and the view saved as a picture.
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <filesystem>

#include "View3DFixture.h"
#include "controls/services/Mod_Global.h"
#include "controls/services/frmInputBox.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/WindowSystem.h"
#include "tools/demo_house/DemoContent.h"

namespace kevor::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kBlue = 0x0000FF, kGrey = 0x808080,
                   kLightGrey = 0xC0C0C0;  // as Pixel reports them (0x00RRGGBB)

// A storey of 120 x 100 units (a 480 x 400 pixel plan) with a wall at x 90.
FloorRecord Storey(int32_t key1, int32_t key2, const std::string& name, float level) {
  FloorRecord f;
  f.Key1 = key1;
  f.Key2 = key2;
  f.Name = name;
  f.Plan = demo::PlanMetafile(120, 100, {{0, 0, 120, 100}, {90, 0, 120, 100}});
  f.FloorBox = {0, level, 0, 120, level + 30, 100};
  return f;
}

RoomRecord RoomOf(int32_t floorKey, const std::string& name, float x0, float z0, float x1, float z1) {
  RoomRecord r;
  r.Key1 = floorKey;
  r.Name = name;
  r.Points = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
  r.PointCount = 4;
  return r;
}

class MapTest : public View3DTest {
 protected:
  // Replaces the floors (a new scene) and shows the first.
  void Floors(std::vector<FloorRecord> floors) {
    auto& r = R();
    r.FloorCount = static_cast<int32_t>(floors.size());
    r.Floors.Reset();
    r.Floors.Grow(r.FloorCount);
    for (int32_t i = 1; i <= r.FloorCount; ++i) r.Floors[i] = std::move(floors[static_cast<size_t>(i - 1)]);
    Call(ids::PrivateChangeEtage, {Variant(int32_t(0))});
    Call(ids::PrivateChangeEtage, {Variant(int32_t(1))});
  }
  void Rooms(std::vector<RoomRecord> rooms) {
    auto& r = R();
    r.RoomCount = static_cast<int32_t>(rooms.size());
    r.Rooms.Reset();
    r.Rooms.Grow(r.RoomCount);
    for (int32_t i = 1; i <= r.RoomCount; ++i) r.Rooms[i] = std::move(rooms[static_cast<size_t>(i - 1)]);
  }
};

class MapOverlay : public MapTest {
 protected:
  // 320 x 240: the plan's divisor is 400 / 240, so it is drawn 288 x 240 at
  // (16, 0), 2.4 pixels per unit.
  void SetUp() override {
    MapTest::SetUp();
    if (!HaveSoftwareDevice()) GTEST_SKIP() << "no software rasteriser";
    Place(320, 240);
    Call(ids::Start);
    ASSERT_TRUE(R().RMViewport);
    Mod_Global::LanguageCode = 1;
  }
  void Viewer(float x, float y, float z, float heading = 0) {
    R().CameraPivotFrame->AddRotation(rm::D3DRMCOMBINE_REPLACE, 0, 1, 0, heading);
    R().CameraPivotFrame->SetPosition(R().SceneFrame, x, y, z);
  }
  void Show(int32_t useMap, bool transparent = false) {
    Put(ids::UseMapTransparent, Variant::boolean(transparent));
    Put(ids::UseMap, Variant(useMap));
    Call(ids::Render);
  }
  // The two-storey house: rooms on both floors, the third unnamed.
  void House() {
    Floors({Storey(1, 0, "Ground", 0), Storey(2, 0, "Upper", 30)});
    Rooms({RoomOf(1, "Living", 0, 0, 90, 100), RoomOf(1, "Kitchen", 90, 0, 120, 100), RoomOf(2, "", 0, 0, 60, 100),
           RoomOf(2, "Bed", 0, 0, 120, 100)});
  }
};

using MapPlans = MapTest;

TEST_F(MapPlans, PlansFitTheControlAndChangeOnlyWhenAsked) {
  Place(800, 600);  // no device needed for plans
  struct Case {
    int16_t width, height;  // plan units, 4 pixels each
    float scale;
  } cases[] = {{250, 100, 1.25f}, {100, 75, 0.5f}, {200, 150, 1.0f}, {50, 150, 1.0f}};
  for (const Case& c : cases) {
    FloorRecord f = Storey(1, 0, "F", 0);
    f.Plan = demo::PlanMetafile(c.width, c.height, {{0, 0, c.width, c.height}});
    Floors({f});
    Call(ids::PrivateChangeEtage, {Variant(int32_t(1))});
    EXPECT_EQ(R().CurrentFloor, 1);
    EXPECT_EQ(R().MapWidth, c.width * 4);
    EXPECT_EQ(R().MapHeight, c.height * 4);
    EXPECT_FLOAT_EQ(R().MapScale, c.scale) << c.width << "x" << c.height;
  }
  // The current floor again: the picture object stays the same.
  const auto picture = control->PicWMF->Picture();
  Call(ids::PrivateChangeEtage, {Variant(int32_t(1))});
  EXPECT_EQ(control->PicWMF->Picture(), picture);
  // 0 and out-of-range floors: no plan, the sizes kept, the index taken.
  for (int32_t n : {0, 5, -1}) {
    Call(ids::PrivateChangeEtage, {Variant(n)});
    EXPECT_EQ(R().CurrentFloor, n);
    EXPECT_FALSE(control->PicWMF->Picture() && control->PicWMF->Picture()->Handle());
    EXPECT_EQ(R().MapWidth, 200);
    EXPECT_FLOAT_EQ(R().MapScale, 1.0f);
  }
  // Nothing written beside the control's working files.
  for (const auto& e : std::filesystem::recursive_directory_iterator(base->path()))
    EXPECT_EQ(e.path().filename().string().find("KARTE"), std::string::npos) << e.path();
}

TEST_F(MapOverlay, CameraMarkerAtTheMapPointOfTheViewer) {
  House();
  for (float heading : {0.0f, 1.1f, 3.1415927f, 4.5f}) {
    Viewer(30, 16, 25, heading);
    Show(1);
    const auto& m = R().MapCamera;
    ASSERT_TRUE(m.Visible);
    EXPECT_EQ(m.X, 88);   // 16 + 30 x 2.4
    EXPECT_EQ(m.Y, 180);  // (100 - 25) x 2.4
    EXPECT_FLOAT_EQ(m.Scale, 2.4f);
    // The handle 25 pixels away in the view direction as the map shows it.
    rm::D3DVECTOR c, t;
    R().CameraFrame->GetPosition(R().SceneFrame, c);
    R().TargetFrame->GetPosition(R().SceneFrame, t);
    const double dx = t.x - c.x, dz = t.z - c.z, len = std::hypot(dx, dz);
    EXPECT_NEAR(m.DirX, 88 + 25 * dx / len, 0.51) << heading;
    EXPECT_NEAR(m.DirY, 180 - 25 * dz / len, 0.51) << heading;
    // Marker: red box inside a black frame; arrowhead filled red behind the tip.
    EXPECT_EQ(Pixel(89, 181), kRed);
    EXPECT_EQ(Pixel(85, 183), kBlack);
    // 6 pixels back from the tip and 3 to the side: inside the head, off the handle line.
    const double ux = dx / len, uy = -dz / len;
    const double bx = m.DirX - 6 * ux - 3 * uy, by = m.DirY - 6 * uy + 3 * ux;
    EXPECT_EQ(Pixel(static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by))), kRed) << heading;
  }
  // Crosshair: white and red dots along the marker's row and column, over the plan.
  int white = 0, red = 0;
  for (int x = 20; x < 80; ++x) {
    const uint32_t p = Pixel(x, 180);
    white += p == kWhite;
    red += p == kRed;
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(red, 10);
  // Looking straight along +z: the handle points straight up.
  Viewer(30, 16, 25, 0);
  Show(1);
  EXPECT_EQ(R().MapCamera.DirX, 88);
  EXPECT_EQ(R().MapCamera.DirY, 155);
}

TEST_F(MapOverlay, ModesDrawPlanMarkerFootprintsOrNothing) {
  House();
  Viewer(30, 16, 25);
  Show(0);
  const uint32_t frame = Pixel(250, 100);
  EXPECT_FALSE(R().MapCamera.Visible);
  EXPECT_EQ(R().CurrentRoom, 0);
  EXPECT_NE(frame, kWhite);

  Show(1);
  EXPECT_EQ(Pixel(250, 100), kWhite) << "opaque plan";
  EXPECT_EQ(Pixel(232, 100), kBlack) << "the wall at x 90";
  EXPECT_EQ(Pixel(8, 100), frame) << "beside the plan";
  EXPECT_EQ(R().CurrentRoom, 1);

  // Transparent: white leaves the view, black stays (mask pen).
  Show(1, true);
  EXPECT_EQ(Pixel(250, 100), frame);
  EXPECT_EQ(Pixel(232, 100), kBlack);

  // A value above 2: plan and caption, no marker.
  Show(3);
  EXPECT_TRUE(R().MapCamera.Visible);
  EXPECT_EQ(Pixel(89, 181), kWhite);
  EXPECT_EQ(R().CurrentRoom, 1);
}

TEST_F(MapOverlay, FootprintsOfTheCurrentFloor) {
  House();
  auto& r = R();
  // A 20 x 10 object (outline units 10 x 10, a square) at (60, 50), turned 0.
  PlacedObject o;
  o.Position = {60, 0, 50};
  o.Size = {20, 8, 10};
  o.FloorKey1 = 1;
  o.FootprintBox.Max = {10, 10, 0};
  o.Lines.Grow(4);
  o.Lines[1] = {0, 0, 10, 0};
  o.Lines[2] = {10, 0, 10, 10};
  o.Lines[3] = {10, 10, 0, 10};
  o.Lines[4] = {0, 10, 0, 0};
  o.LineCount = 4;
  r.PlacedObjects.Reset();
  r.PlacedObjects.Grow(3);
  r.PlacedObjects[1] = o;
  r.PlacedObjects[2] = o;  // on the upper floor: not drawn
  r.PlacedObjects[2].FloorKey1 = 2;
  r.PlacedObjects[3] = o;  // being dragged: not drawn here
  r.PlacedObjects[3].Position = {20, 0, 80};
  r.PlacedObjectCount = 3;
  r.MapDragObject = 3;
  Viewer(30, 16, 25);
  Show(2);
  const PlacedObject& p = r.PlacedObjects[1];
  EXPECT_EQ(p.MapX, 160);  // 88 + 30 x 2.4
  EXPECT_EQ(p.MapY, 120);  // 180 - 25 x 2.4
  EXPECT_FLOAT_EQ(p.FootprintScale, 2.4f);
  EXPECT_EQ(p.HandleX, 160) << "angle 0: the turn handle below the centre";
  EXPECT_EQ(p.HandleY, 145);
  EXPECT_EQ(r.PlacedObjects[2].MapX, 0);
  EXPECT_EQ(r.PlacedObjects[3].MapX, 0);
  EXPECT_EQ(Pixel(160, 120), kLightGrey) << "centre button";
  EXPECT_EQ(Pixel(160, 133), kBlue) << "handle line";
  EXPECT_EQ(Pixel(136, 110), kGrey) << "outline 48 x 24 pixels: left edge at 160 - 24";
  EXPECT_EQ(Pixel(150, 108), kGrey) << "top edge at 120 - 12";
  EXPECT_EQ(Pixel(88, 150), kWhite) << "no camera marker";
  EXPECT_EQ(r.MapCamera.DirX, 0);

  // Turned by a quarter: the handle swings to the right of the centre, the
  // outline stands upright.
  r.PlacedObjects[1].Angle = 3.1415927f / 2;
  Show(2);
  EXPECT_EQ(p.HandleX, 185);
  EXPECT_EQ(p.HandleY, 120);
  EXPECT_EQ(Pixel(150, 96), kGrey) << "top edge at 120 - 24";
}

TEST_F(MapOverlay, FloorFollowsTheViewersHeight) {
  // Floors: ground 0..30, upper 30..60, a gallery (Key2 1) at 60..70, attic 70..100.
  auto gallery = Storey(3, 1, "Gallery", 60);
  gallery.FloorBox[4] = 70;
  struct Case {
    int32_t from;
    float y;
    int32_t floor;
    bool caption;
  } cases[] = {
      {1, 30.4f, 1, true},    // within the tolerance above the top
      {1, 30.6f, 2, true},    // the first floor whose band holds the height
      {1, 65, 3, true},       // the gallery's band holds it, whatever its Key2
      {2, 200, 4, false},     // above everything: the highest main floor
      {4, -50, 1, false},     // below everything: the lowest main floor
      {4, 40, 2, true},
      {2, 15, 1, true},
      {3, 65, 3, true},       // inside its own band: no search
  };
  Show(1);
  for (const Case& c : cases) {
    Floors({Storey(1, 0, "Ground", 0), Storey(2, 0, "Upper", 30), gallery, Storey(4, 0, "Attic", 70)});
    Rooms({RoomOf(1, "A", 0, 0, 120, 100), RoomOf(2, "B", 0, 0, 120, 100), RoomOf(3, "C", 0, 0, 120, 100),
           RoomOf(4, "D", 0, 0, 120, 100)});
    Call(ids::PrivateChangeEtage, {Variant(c.from)});
    Viewer(60, c.y, 50);
    Call(ids::Refresh);  // one repaint
    EXPECT_EQ(R().CurrentFloor, c.floor) << "from " << c.from << " at " << c.y;
    EXPECT_EQ(R().CurrentRoom, c.caption ? c.floor : 0) << "from " << c.from << " at " << c.y;
  }
}

TEST_F(MapOverlay, CaptionNamesTheRoomHoldingTheViewer) {
  House();
  // Overlapping rooms 3 and 4 on the upper floor: the earlier one wins, and
  // its empty name becomes "Room 3" in the record.
  Call(ids::PrivateChangeEtage, {Variant(int32_t(2))});
  Viewer(30, 46, 50);
  Show(1);
  EXPECT_EQ(R().CurrentFloor, 2);
  EXPECT_EQ(R().CurrentRoom, 3);
  EXPECT_EQ(R().Rooms[3].Name, "Room 3");
  bool dark = false;
  for (int y = 2; y < 20 && !dark; ++y)
    for (int x = 2; x < 60 && !dark; ++x) dark = Pixel(x, y) == kBlack;
  EXPECT_TRUE(dark) << "caption at the top left";

  // German names; the kitchen (x 90..120) of the ground floor.
  Mod_Global::LanguageCode = 0;
  R().Rooms[3].Name = " ";
  Viewer(100, 16, 50);
  Show(1);
  EXPECT_EQ(R().CurrentFloor, 1);
  EXPECT_EQ(R().CurrentRoom, 2);
  Viewer(30, 46, 50);
  Show(1);
  EXPECT_EQ(R().Rooms[3].Name, "Raum 3");
}

// A floating panel over the top left of the view does not hide the caption:
// opening it repaints the view with the caption right of the panel.
TEST_F(MapOverlay, CaptionStandsClearOfAPanelOverTheView) {
  House();
  Call(ids::PrivateChangeEtage, {Variant(int32_t(2))});
  Viewer(30, 46, 50);
  // Black caption pixels in rows 2..17 from x0 to x1 (the plan's edges aside).
  auto black = [&](int x0, int x1) {
    int n = 0;
    for (int y = 2; y < 18; ++y)
      for (int x = x0; x < x1; ++x) n += x != 16 && x != 232 && Pixel(x, y) == kBlack;
    return n;
  };
  Show(1);
  ASSERT_GT(black(2, 60), 0) << "without a panel the caption starts at the left";
  Call(ids::ShowEditColor);
  RECT panel{};
  win::GetWindowRect(control->ListPanel->hWnd(), &panel);
  POINT right{panel.right, panel.bottom};
  win::ScreenToClient(control->hWnd(), &right);
  ASSERT_GT(right.y, 18);
  ASSERT_LT(right.x, 200);
  EXPECT_EQ(black(2, right.x), 0) << "nothing of the caption under the panel";
  EXPECT_GT(black(right.x, 320), 0) << "drawn beside the panel";
  EXPECT_EQ(R().CurrentRoom, 3);
}

TEST_F(MapOverlay, ViewerFarOutsideShrinksTheMapUntilTheMarkerFits) {
  House();
  Viewer(400, 16, 50);
  Show(1);
  const auto& m = R().MapCamera;
  ASSERT_TRUE(m.Visible);
  EXPECT_GE(m.X, 0);
  EXPECT_LT(m.X, 320);
  EXPECT_LT(m.Scale, 2.4f);
  EXPECT_EQ(R().CurrentRoom, 0) << "no caption while shrunk";
  // Too far even for a divisor of 10: the last try stays (0.4 pixels per unit).
  Viewer(5000, 16, 50);
  Show(1);
  EXPECT_TRUE(m.Visible);
  EXPECT_NEAR(m.Scale, 0.4, 0.01);
  EXPECT_GE(m.X, 320);
  EXPECT_EQ(m.DirX, m.X) << "outside the control the handle collapses onto the marker";
}

TEST_F(MapOverlay, BrokenPlansShowNoMapAndAreNotRetried) {
  const std::vector<std::vector<uint8_t>> broken = {
      {},
      {1, 2, 3},
      demo::Bitmap(8, 8, [](int, int) { return 0x123456u; }),  // a picture, but no metafile
      [] {  // a plan claiming far more records than it holds
        auto b = demo::PlanMetafile(120, 100, {{0, 0, 120, 100}});
        b[22 + 18] = 0xFF, b[22 + 19] = 0x7F;
        return b;
      }(),
  };
  for (const auto& plan : broken) {
    FloorRecord f = Storey(1, 0, "F", 0);
    f.Plan = plan;
    Floors({f});
    Viewer(30, 16, 25);
    Show(1);
    EXPECT_FALSE(R().MapCamera.Visible);
    EXPECT_EQ(R().CurrentFloor, 1);
    bool dark = false;
    for (int x = 200; x < 318 && !dark; ++x)
      for (int y = 220; y < 238 && !dark; ++y) dark = Pixel(x, y) == kBlack;
    EXPECT_TRUE(dark) << "the notice is still drawn";
  }
  // A failed floor is remembered until the next scene, even if its bytes change.
  R().Floors[1].Plan = demo::PlanMetafile(120, 100, {{0, 0, 120, 100}});
  Call(ids::Render);
  EXPECT_FALSE(R().MapCamera.Visible);
  Call(ids::PrivateChangeEtage, {Variant(int32_t(0))});
  Call(ids::PrivateChangeEtage, {Variant(int32_t(1))});
  Call(ids::Render);
  EXPECT_TRUE(R().MapCamera.Visible);
}

TEST_F(MapOverlay, InvertedSymbolsDrawnTwiceLeaveThePicture) {
  House();
  Viewer(30, 16, 25, 0.7f);
  Show(1);
  std::vector<uint32_t> before;
  for (int y = 140; y < 220; y += 3)
    for (int x = 50; x < 130; x += 3) before.push_back(Pixel(x, y));
  control->Surface().SetDrawMode(6);
  Call(ids::PrivateDrawCamera);
  EXPECT_NE(Pixel(89, 181), kRed) << "inverted once";
  Call(ids::PrivateDrawCamera);
  control->Surface().SetDrawMode(13);
  std::vector<uint32_t> after;
  for (int y = 140; y < 220; y += 3)
    for (int x = 50; x < 130; x += 3) after.push_back(Pixel(x, y));
  EXPECT_EQ(before, after);
}

TEST_F(MapOverlay, SavedPictureHoldsWhatTheViewShows) {
  House();
  Viewer(30, 16, 25, 0.7f);
  Show(1);
  std::filesystem::create_directories(base->path() / "out");
  const std::string folder = winfs::ToWindows(base->path() / "out");
  struct Case {
    const char *given, *written;
  } cases[] = {{"view", "view.BMP"}, {"low.bmp", "low.bmp"}, {"Mixed.BmP", "Mixed.BmP"}, {"x.jpg", "x.jpg.BMP"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Call(ids::SaveAsPicture, {Variant(folder + "\\" + c.given)}).toBool()) << c.given;
    EXPECT_EQ(R().LastPath, folder);
    const auto picture = pictures::LoadPicture(folder + "\\" + c.written);
    ASSERT_TRUE(picture) << c.written;
    const auto image = picture->ToImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 320);
    ASSERT_EQ(image->height(), 240);
    int differ = 0;
    for (int y = 0; y < 240; y += 2)
      for (int x = 0; x < 320; x += 2) differ += (image->at(x, y) & 0xFFFFFF) != Pixel(x, y);
    EXPECT_EQ(differ, 0) << c.written;
  }
  // The map, its marker and the notice are in the picture.
  const auto image = pictures::LoadPicture(folder + "\\view.BMP")->ToImage();
  EXPECT_EQ(image->at(89, 181) & 0xFFFFFF, kRed);
  EXPECT_EQ(image->at(250, 100) & 0xFFFFFF, kWhite);
}

TEST_F(MapOverlay, FailedPictureWriteKeepsTheOldFile) {
  House();
  Show(1);
  std::filesystem::create_directories(base->path() / "out");
  const std::string name = winfs::ToWindows(base->path() / "out" / "old.BMP");
  ASSERT_TRUE(winfs::WriteFileBytes(name, "OLD"));
  // Writes beyond 1000 bytes fail (the picture is 230 kB).
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = Call(ids::SaveAsPicture, {Variant(name)}).toBool();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  EXPECT_EQ(winfs::ReadFileBytes(name).value_or(""), "OLD");
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(base->path() / "out")) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file left";
  // A folder that does not exist.
  EXPECT_FALSE(Call(ids::SaveAsPicture, {Variant(winfs::ToWindows(base->path() / "none" / "p.bmp"))}).toBool());
}

TEST_F(MapPlans, NoPictureWithoutAScene) {
  Place(160, 120);
  const std::string name = winfs::ToWindows(base->path() / "p.bmp");
  EXPECT_FALSE(Call(ids::SaveAsPicture, {Variant(name)}).toBool());
  EXPECT_FALSE(std::filesystem::exists(base->path() / "p.bmp"));
}

// ---------------------------------------------------------------- editing on the map

class MapEditing : public MapOverlay {
 protected:
  void SetUp() override {
    MapOverlay::SetUp();
    if (IsSkipped()) return;
    if (!win::GetVirtualClock()) win::UseVirtualClock();
    House();
    R().ProjectFile = "C:\\house.zuv";
    Put(ids::MoveMode, Variant(int32_t(1)));
    Viewer(30, 16, 25);
    // One object at (60, 50) of the ground floor: its footprint centre at
    // (160, 120), its turn handle at (160, 145).
    PlacedObject o;
    o.Position = {60, 0, 50};
    o.Size = {10, 8, 10};
    o.FloorKey1 = 1;
    o.FootprintBox.Max = {10, 10, 0};
    o.Id = "00000001DEMO0001AAAAAAAA";
    R().D3DRM->CreateFrame(R().ContentFrame, o.Frame);
    o.Frame->SetPosition(R().ContentFrame, 60, 0, 50);
    R().PlacedObjects.Reset();
    R().PlacedObjects[1] = o;
    R().PlacedObjectCount = 1;
    R().Dirty = false;
  }
  // A drag with the left button: press, two moves, release, then time enough
  // that the next press is no double click.
  void Drag(int x0, int y0, int x1, int y1) {
    MouseTo(x0, y0);
    MousePress(x0, y0);
    MouseTo((x0 + x1) / 2, (y0 + y1) / 2);
    MouseTo(x1, y1);
    MouseRelease(x1, y1);
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }
  PlacedObject& Object() { return R().PlacedObjects[1]; }
};

TEST_F(MapEditing, FurnitureMovesAndTurnsOnTheMap) {
  Show(2);
  ASSERT_EQ(Object().MapX, 160);
  // Pressed 2 pixels off its centre, released at (184, 130): moved by the
  // release point less the centre at the press, 2.4 pixels per unit.
  Drag(162, 121, 184, 130);
  EXPECT_NEAR(Object().Position.x, 70, 1e-4);
  EXPECT_NEAR(Object().Position.z, 50 - 10 / 2.4, 1e-4);
  rm::D3DVECTOR p;
  Object().Frame->GetPosition(R().ContentFrame, p);
  EXPECT_NEAR(p.x, 70, 1e-4);
  EXPECT_NEAR(p.z, 50 - 10 / 2.4, 1e-4);
  EXPECT_TRUE(R().Dirty) << "a moved object is a change to save";
  EXPECT_EQ(R().MapDragObject, 0);
  EXPECT_EQ(R().MapDragMode, 0);

  // Turned by its handle (below the centre at angle 0) to point right.
  Show(2);
  const int cx = Object().MapX, cy = Object().MapY;
  EXPECT_EQ(Object().HandleY, cy + 25);
  R().Dirty = false;
  Drag(cx + 1, cy + 25, cx + 30, cy);
  EXPECT_NEAR(Object().Angle, 3.1415927 / 2, 1e-5);
  rm::D3DVECTOR dir, up;
  Object().Frame->GetOrientation(R().ContentFrame, dir, up);
  EXPECT_NEAR(dir.x, -1, 1e-4) << "the frame turned by minus the angle";
  EXPECT_TRUE(R().Dirty);
  Show(2);
  EXPECT_EQ(Object().HandleX, cx + 25);

  // 7 pixels beside the centre is no hit.
  R().Dirty = false;
  const auto before = Object().Position;
  Drag(cx + 7, cy, cx + 40, cy + 40);
  EXPECT_EQ(Object().Position, before);
  EXPECT_FALSE(R().Dirty);
}

// The menu of a right press holds the mouse until its command has run: the
// footprint the command repaints is at its new turn, and it stays after a
// menu closed without a command.
TEST_F(MapEditing, AnObjectTurnedThroughItsMenuStaysOnTheMap) {
  Show(2);
  const int cx = Object().MapX, cy = Object().MapY;
  ASSERT_EQ(Object().HandleY, cy + 25);
  std::string rotate = control->M_Rotate->Caption();
  std::erase(rotate, '&');
  script.expectMenuText(rotate);
  answer<frmInputBox>([](frmInputBox& f) {
    f.Text1->SetText("90");
    click(*f.Command3);
  });
  MouseTo(cx, cy);
  MousePress(cx, cy, win::MouseButton::Right);
  EXPECT_NEAR(Object().Angle, 3.1415927 / 2, 1e-6);
  EXPECT_EQ(Object().HandleX, cx + 25) << "drawn at its new turn";
  EXPECT_EQ(Object().HandleY, cy);
  EXPECT_EQ(Pixel(cx + 8, cy), kBlue) << "its turn handle is on the map";
  EXPECT_EQ(Pixel(cx, cy + 15), Pixel(cx, cy + 40)) << "the old handle is gone";
  MouseRelease(cx, cy, win::MouseButton::Right);
  win::AdvanceTime(std::chrono::milliseconds(1000));

  script.expectMenu(0);
  MousePress(cx, cy, win::MouseButton::Right);
  Show(2);
  EXPECT_EQ(Pixel(cx + 8, cy), kBlue) << "a closed menu leaves the footprint";
  MouseRelease(cx, cy, win::MouseButton::Right);
  // The turn handle is hit where it is drawn.
  win::AdvanceTime(std::chrono::milliseconds(1000));
  Drag(cx + 25, cy + 1, cx, cy - 30);
  EXPECT_NEAR(std::cos(Object().Angle), -1, 1e-4) << "turned to point up";
}

TEST_F(MapEditing, ADragWhoseObjectWentAwayEndsUntouched) {
  Show(2);
  MouseTo(160, 120);
  MousePress(160, 120);
  MouseTo(200, 100);
  ASSERT_EQ(R().MapDragObject, 1);
  // Meanwhile the object is deleted and another takes its place.
  Object().Id = "00000009DEMO0009AAAAAAAA";
  MouseRelease(200, 100);
  EXPECT_EQ(Object().Position, (rm::D3DVECTOR{60, 0, 50}));
  EXPECT_FALSE(R().Dirty);
  EXPECT_EQ(R().MapDragObject, 0);
  EXPECT_EQ(R().MapDragMode, 0);
}

TEST_F(MapEditing, CameraMarkerMovesAndTurnsTheViewer) {
  Show(1);
  ASSERT_EQ(R().MapCamera.X, 88);
  ASSERT_EQ(R().MapCamera.Y, 180);
  // Moved: 24 pixels right and 24 up are 10 units in x and z.
  Drag(89, 181, 112, 156);
  EXPECT_EQ(R().CameraDragMode, 0);
  rm::D3DVECTOR p;
  R().CameraPivotFrame->GetPosition(R().SceneFrame, p);
  EXPECT_NEAR(p.x, 30 + 24 / 2.4, 1e-3);
  EXPECT_NEAR(p.z, 25 + 24 / 2.4, 1e-3);
  EXPECT_NEAR(p.y, 16, 1e-4);
  // Turned by the direction handle (up the map) to the right: the viewer looks along +x.
  Show(1);
  const int x = R().MapCamera.X, y = R().MapCamera.Y;
  ASSERT_EQ(R().MapCamera.DirY, y - 25);
  Drag(x, y - 25, x + 40, y);
  Show(1);
  EXPECT_EQ(R().MapCamera.DirX, x + 25);
  EXPECT_EQ(R().MapCamera.DirY, y);
  R().CameraPivotFrame->GetPosition(R().SceneFrame, p);
  EXPECT_NEAR(p.x, 40, 1e-3) << "the turn keeps the place";
}

}  // namespace
}  // namespace kevor::test
