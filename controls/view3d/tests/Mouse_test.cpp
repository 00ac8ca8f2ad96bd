// The mouse on the 3D view through real input events: rotate drags, walk
// cells and cursors, walking on the virtual clock and its end, and picking
// with material changes recorded as overrides.
#include <cmath>
#include <functional>
#include <set>

#include "View3DFixture.h"
#include "controls/services/Mod_Global.h"
#include "platform/rm/Color.h"
#include "platform/rm/Direct3DRMFace.h"
#include "platform/rm/RmDispatch.h"
#include "platform/win/Clock.h"
#include "platform/win/Display.h"
#include "platform/win/Input.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/forms/MousePointer.h"
#include "platform/present/Backend.h"
#include "platform/present/Headless.h"
#include "platform/rm/Direct3DRMTexture.h"
#include "platform/win/MessageLoop.h"
#include "tools/demo_house/DemoContent.h"

namespace kevor::test {
namespace {

using win::MouseButton;

constexpr float kPi = 3.1415927f;

class ViewMouse : public View3DTest {
 protected:
  void SetUp() override {
    View3DTest::SetUp();
    if (!HaveSoftwareDevice()) GTEST_SKIP() << "no software rasteriser";
    if (!win::GetVirtualClock()) win::UseVirtualClock();
    Place(160, 120);
    Call(ids::Start);
    ASSERT_TRUE(R().RMViewport);
    model = BoxFrame(*R().D3DRM, 5, 0xFFC02020);
    Call(ids::LoadFrame, {rm::ToVariant(model)});
    R().ProjectFile = "C:\\house.zuv";
  }
  void TearDown() override {
    view3d::TimerGranularityMs = 15.625;
    View3DTest::TearDown();
  }
  void Move(int x, int y) { MouseTo(x, y); }
  void Press(int x, int y, MouseButton b = MouseButton::Left) { MousePress(x, y, b); }
  void Release(int x, int y, MouseButton b = MouseButton::Left) { MouseRelease(x, y, b); }
  static rm::D3DVECTOR Pos(const std::shared_ptr<rm::Direct3DRMFrame>& f, const std::shared_ptr<rm::Direct3DRMFrame>& ref) {
    rm::D3DVECTOR p;
    f->GetPosition(ref, p);
    return p;
  }
  // A frame standing where the viewer stands now, turned as it is.
  std::shared_ptr<rm::Direct3DRMFrame> Snapshot() {
    std::shared_ptr<rm::Direct3DRMFrame> f;
    R().D3DRM->CreateFrame(R().SceneFrame, f);
    rm::D3DVECTOR dir, up;
    R().CameraPivotFrame->GetOrientation(R().SceneFrame, dir, up);
    f->SetOrientation(R().SceneFrame, dir.x, dir.y, dir.z, up.x, up.y, up.z);
    const auto p = Pos(R().CameraPivotFrame, R().SceneFrame);
    f->SetPosition(R().SceneFrame, p.x, p.y, p.z);
    return f;
  }
  std::shared_ptr<rm::Direct3DRMFrame> model;
};

TEST_F(ViewMouse, PressWithoutAProjectOnlyStopsARender) {
  for (int32_t mode : {0, 1}) {
    Put(ids::MoveMode, Variant(mode));
    R().ProjectFile.clear();
    R().RenderCancel = false;
    R().LastMouseX = 7;
    const auto before = Pos(R().CameraPivotFrame, R().SceneFrame);
    Move(80, 10);
    Press(80, 10);
    EXPECT_TRUE(R().RenderCancel) << "mode " << mode;
    EXPECT_EQ(R().LastMouseX, 7);
    win::AdvanceTime(std::chrono::milliseconds(200));
    Release(80, 10);
    EXPECT_FALSE(control->Timer1->Enabled());
    EXPECT_EQ(Pos(R().CameraPivotFrame, R().SceneFrame), before);
    win::AdvanceTime(std::chrono::milliseconds(1000));  // the next press is no double click
  }
}

TEST_F(ViewMouse, RotateDragsTurnTheModelOneStepPerEvent) {
  Put(ids::MoveMode, Variant(int32_t(0)));
  auto& r = R();
  // The expected turns, made on a frame of their own.
  std::shared_ptr<rm::Direct3DRMFrame> expected;
  r.D3DRM->CreateFrame(r.SceneFrame, expected);
  rm::D3DRMMATRIX4D m;
  r.WorldFrame->GetTransform(m);
  expected->AddTransform(rm::D3DRMCOMBINE_REPLACE, m);
  auto same = [&](const char* what) {
    rm::D3DVECTOR d1, u1, d2, u2;
    r.WorldFrame->GetOrientation(r.SceneFrame, d1, u1);
    expected->GetOrientation(r.SceneFrame, d2, u2);
    EXPECT_NEAR(d1.x, d2.x, 1e-5) << what;
    EXPECT_NEAR(d1.y, d2.y, 1e-5) << what;
    EXPECT_NEAR(d1.z, d2.z, 1e-5) << what;
    EXPECT_NEAR(u1.x, u2.x, 1e-5) << what;
    EXPECT_NEAR(u1.y, u2.y, 1e-5) << what;
  };
  Press(80, 60);
  EXPECT_EQ(r.LastMouseX, 80);
  EXPECT_EQ(control->MouseIcon(), control->MImage1[1]->Picture());
  // Down and to the right, however far: -0.05 about y, then -0.05 about x.
  Move(120, 100);
  expected->AddRotation(rm::D3DRMCOMBINE_AFTER, 0, 1, 0, -0.05f);
  expected->AddRotation(rm::D3DRMCOMBINE_AFTER, 1, 0, 0, -0.05f);
  same("diagonal drag");
  // Up only: +0.05 about x.
  Move(120, 90);
  expected->AddRotation(rm::D3DRMCOMBINE_AFTER, 1, 0, 0, 0.05f);
  same("upwards");
  Release(120, 90);

  // Right drag downwards: the viewer one whole model extent forward (WalkStep 0),
  // a thirtieth of it with WalkStep 1.
  const float extent = std::max({r.ModelBox.max.x - r.ModelBox.min.x, r.ModelBox.max.y - r.ModelBox.min.y,
                                 r.ModelBox.max.z - r.ModelBox.min.z});
  for (auto [step, divisor] : {std::pair{0, 1.0f}, {1, 30.0f}, {4, 1.0f}}) {
    Put(ids::WalkStep, Variant(float(step)));
    Press(80, 60, MouseButton::Right);
    EXPECT_EQ(control->MouseIcon(), control->MImage1[0]->Picture());
    const auto ref = Snapshot();
    Move(80, 70);
    const auto moved = Pos(r.CameraPivotFrame, ref);
    EXPECT_NEAR(moved.z, extent / divisor, 1e-3) << "WalkStep " << step;
    EXPECT_NEAR(moved.x, 0, 1e-4);
    Release(80, 70, MouseButton::Right);
  }
}

TEST_F(ViewMouse, WalkCellsAndCursorsFollowThePointer) {
  Put(ids::MoveMode, Variant(int32_t(1)));
  // 160 x 120: centre (80, 60), half diagonal 100.
  struct Case {
    int x, y, cell;
  } cases[] = {{130, 60, 5}, {120, 30, 2}, {80, 10, 1}, {40, 30, 0}, {30, 60, 3}, {40, 90, 6}, {80, 110, 7}, {120, 90, 8}};
  for (const Case& c : cases) {
    Move(c.x, c.y);  // no button: the right-button (or no button) cursors
    EXPECT_EQ(control->Timer1Tag, std::to_string(c.cell)) << c.x << "," << c.y;
    EXPECT_EQ(control->MousePointer(), 99);
    EXPECT_EQ(control->MouseIcon(), control->Image1[c.cell]->Picture());
    Call(ids::PrivateCreateMouse, {Variant(float(c.x)), Variant(float(c.y)), Variant(int16_t(1))});
    EXPECT_EQ(control->Timer1Tag, std::to_string(c.cell + 9));
    EXPECT_EQ(control->MouseIcon(), control->Image1[c.cell + 9]->Picture());
  }
  // Every cursor is a picture of its own.
  for (int i = 0; i <= 17; ++i)
    for (int j = i + 1; j <= 17 && i != 13; ++j)
      if (j != 13) EXPECT_NE(control->Image1[i]->Picture(), control->Image1[j]->Picture());
  // AUTO speed from the distance: a corner 100, halfway 50, the centre 0 (cell 5).
  for (auto [x, y, speed] : {std::tuple{0, 0, 100.0f}, {40, 30, 50.0f}, {80, 60, 0.0f}, {200, 60, 100.0f}}) {
    Call(ids::PrivateCreateMouse, {Variant(float(x)), Variant(float(y)), Variant(int16_t(2))});
    EXPECT_FLOAT_EQ(R().WalkSpeed, speed) << x << "," << y;
  }
  EXPECT_EQ(control->Timer1Tag, "5");
}

// What the display shows: each walk cell's pointer for no button or the right
// button, the left button's own while a left press walks (also when the
// pointer moves to another cell meanwhile), and the two rotate pointers;
// every one with its hot spot in the middle of the picture.
TEST_F(ViewMouse, TheDisplayShowsEachPointer) {
  auto backend = std::dynamic_pointer_cast<present::Headless>(present::StartBackend(present::BackendKind::Headless));
  ASSERT_TRUE(backend);
  struct StopBackend {
    ~StopBackend() { present::StopBackend(); }
  } stop;
  auto cursorOf = [&](const std::shared_ptr<forms::Image>& image) {
    return forms::CursorForPointer(forms::vbCustom, image->Picture());
  };
  auto shows = [&](const std::shared_ptr<forms::Image>& image, const std::string& what) {
    const win32::HCURSOR c = cursorOf(image);
    ASSERT_NE(c, 0u) << what;
    EXPECT_EQ(backend->shownCursor(), c) << what;
    const win::CursorImage* shown = win::GetCursorImage(backend->shownCursor());
    ASSERT_TRUE(shown) << what;
    EXPECT_EQ(shown->hotSpot.x, 16) << what;
    EXPECT_EQ(shown->hotSpot.y, 16) << what;
  };
  Put(ids::MoveMode, Variant(int32_t(1)));
  struct Cell {
    int x, y, cell;
  } cells[] = {{130, 60, 5}, {120, 30, 2}, {80, 10, 1}, {40, 30, 0}, {30, 60, 3}, {40, 90, 6}, {80, 110, 7}, {120, 90, 8}};
  std::set<win32::HCURSOR> seen;
  for (const Cell& c : cells) {
    const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
    Move(c.x, c.y);
    shows(control->Image1[c.cell], "no button at " + at);
    Press(c.x, c.y);
    shows(control->Image1[c.cell + 9], "left button at " + at);
    seen.insert(backend->shownCursor());
    Release(c.x, c.y);
    win::AdvanceTime(std::chrono::milliseconds(1000));
    Press(c.x, c.y, MouseButton::Right);
    shows(control->Image1[c.cell], "right button at " + at);
    seen.insert(backend->shownCursor());
    Release(c.x, c.y, MouseButton::Right);
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }
  // A left walk turned to another cell while the view holds the mouse.
  Press(80, 10);
  Move(80, 110);
  shows(control->Image1[7 + 9], "left walk moved down");
  Release(80, 110);
  win::AdvanceTime(std::chrono::milliseconds(1000));
  // Rotate mode: MImage1(1) without a button and with the left, MImage1(0) with the right.
  Put(ids::MoveMode, Variant(int32_t(0)));
  Move(70, 60);
  shows(control->MImage1[1], "rotate, no button");
  seen.insert(backend->shownCursor());
  Press(70, 60, MouseButton::Right);
  shows(control->MImage1[0], "rotate, right button");
  seen.insert(backend->shownCursor());
  Release(70, 60, MouseButton::Right);
  shows(control->MImage1[1], "rotate, released");
  EXPECT_EQ(seen.size(), 18u) << "eighteen pointers of their own";
}

TEST_F(ViewMouse, OneTickPerCellAndButton) {
  Put(ids::MoveMode, Variant(int32_t(1)));
  Put(ids::WalkStep, Variant(1.0f));  // speed 3: 0.3 units or 0.3 degrees per tick
  const float d = 0.3f, t = 0.3f * kPi / 180;
  struct Case {
    MouseButton button;
    int x, y;
    rm::D3DVECTOR moved;
    float turn;  // radians, positive to the right
  } cases[] = {
      {MouseButton::Left, 40, 30, {-d, 0, d}, 0},   {MouseButton::Left, 80, 10, {0, 0, d}, 0},
      {MouseButton::Left, 120, 30, {d, 0, d}, 0},   {MouseButton::Left, 30, 60, {-d, 0, 0}, 0},
      {MouseButton::Left, 130, 60, {d, 0, 0}, 0},   {MouseButton::Left, 40, 90, {-d, 0, -d}, 0},
      {MouseButton::Left, 80, 110, {0, 0, -d}, 0},  {MouseButton::Left, 120, 90, {d, 0, -d}, 0},
      {MouseButton::Right, 40, 30, {-d, d, d}, 0},  {MouseButton::Right, 80, 10, {0, d, 0}, 0},
      {MouseButton::Right, 120, 30, {d, d, d}, 0},  {MouseButton::Right, 30, 60, {0, 0, 0}, -t},
      {MouseButton::Right, 130, 60, {0, 0, 0}, t},  {MouseButton::Right, 40, 90, {-d, -d, -d}, 0},
      {MouseButton::Right, 80, 110, {0, -d, 0}, 0}, {MouseButton::Right, 120, 90, {d, -d, -d}, 0},
      {MouseButton::Middle, 80, 10, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    Move(c.x, c.y);
    const auto ref = Snapshot();
    Press(c.x, c.y, c.button);  // the press runs one tick at once
    Release(c.x, c.y, c.button);
    const auto p = Pos(R().CameraPivotFrame, ref);
    const std::string what = std::to_string(int(c.button)) + " at " + std::to_string(c.x) + "," + std::to_string(c.y);
    EXPECT_NEAR(p.x, c.moved.x, 1e-4) << what;
    EXPECT_NEAR(p.y, c.moved.y, 1e-4) << what;
    EXPECT_NEAR(p.z, c.moved.z, 1e-4) << what;
    rm::D3DVECTOR dir, up;
    R().CameraPivotFrame->GetOrientation(ref, dir, up);
    EXPECT_NEAR(std::atan2(dir.x, dir.z), c.turn, 1e-5) << what;
  }
}

TEST_F(ViewMouse, WalkingForOneSecondAndItsEnd) {
  Put(ids::MoveMode, Variant(int32_t(1)));
  Put(ids::WalkStep, Variant(1.0f));  // 0.3 units per tick
  struct Case {
    double granularity;
    float distance;  // the press tick and the timer's ticks within one second
  } cases[] = {{15.625, 0.3f * 65}, {5, 0.3f * 201}, {1, 0.3f * 201}};
  for (const Case& c : cases) {
    view3d::TimerGranularityMs = c.granularity;
    Move(80, 10);
    const auto ref = Snapshot();
    Press(80, 10);
    win::AdvanceTime(std::chrono::milliseconds(1000));
    Release(80, 10);
    EXPECT_NEAR(Pos(R().CameraPivotFrame, ref).z, c.distance, 0.31) << "granularity " << c.granularity;
    EXPECT_FALSE(control->Timer1->Enabled());
    const auto stopped = Pos(R().CameraPivotFrame, R().SceneFrame);
    win::AdvanceTime(std::chrono::milliseconds(500));
    EXPECT_EQ(Pos(R().CameraPivotFrame, R().SceneFrame), stopped) << "the release ends the walk";
  }
  // Losing the capture (a release that never arrives) ends the walk too.
  view3d::TimerGranularityMs = 15.625;
  Press(80, 10);
  win::AdvanceTime(std::chrono::milliseconds(100));
  win::ReleaseCapture();
  win::DoEvents();
  const auto lost = Pos(R().CameraPivotFrame, R().SceneFrame);
  win::AdvanceTime(std::chrono::milliseconds(500));
  EXPECT_EQ(Pos(R().CameraPivotFrame, R().SceneFrame), lost);
  EXPECT_FALSE(control->Timer1->Enabled());
  Release(80, 10);
}

// Every walk step's frame is handed to the display to be shown at once,
// before the next step draws over it.
TEST_F(ViewMouse, EveryWalkStepIsShownBeforeTheNext) {
  struct Recording final : win::Display {
    std::function<void()> onPresentNow;
    bool interactive() const override { return false; }
    void pollInput() override {}
    void waitInput(win::Duration, std::span<pollfd>) override {}
    void windowChanged(win32::HWND) override {}
    void present() override {}
    void presentNow() override { onPresentNow(); }
    void cursorChanged(win32::HCURSOR) override {}
  };
  auto display = std::make_shared<Recording>();
  std::vector<float> shown;  // the viewer's place at every immediate present
  display->onPresentNow = [&] { shown.push_back(Pos(R().CameraPivotFrame, R().SceneFrame).z); };
  win::SetDisplay(display);
  struct Restore {
    ~Restore() { win::SetDisplay(nullptr); }
  } restore;
  Put(ids::MoveMode, Variant(int32_t(1)));
  Put(ids::WalkStep, Variant(1.0f));
  Move(80, 10);
  Press(80, 10);
  win::AdvanceTime(std::chrono::milliseconds(1000));
  Release(80, 10);
  ASSERT_EQ(shown.size(), 65u) << "the press tick and 64 timer ticks";
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << "step " << i;

  // Frames that take a little longer than a slot (17 ms to draw and show)
  // follow each other at once (the timer's least wait is 1 ms): about
  // 1000 / 18 frames in a second, not one every other slot (32), and the
  // walk still covers its distance.
  shown.clear();
  display->onPresentNow = [&] {
    shown.push_back(Pos(R().CameraPivotFrame, R().SceneFrame).z);
    win::GetClock().sleepFor(std::chrono::milliseconds(17));
  };
  const auto ref = Snapshot();
  Press(80, 10);
  win::AdvanceTime(std::chrono::milliseconds(1000));
  Release(80, 10);
  EXPECT_GE(shown.size(), 50u);
  EXPECT_NEAR(Pos(R().CameraPivotFrame, ref).z, 0.3f * 65, 0.61);
}

// Frames that take longer than a tick (a slow device) delay the ticks; the
// walk still covers the distance of one second at the nominal tick, and a
// turn its angle. A stall makes up at most 8 ticks.
TEST_F(ViewMouse, WalkKeepsItsSpeedWhenFramesAreSlow) {
  Put(ids::MoveMode, Variant(int32_t(1)));
  Put(ids::WalkStep, Variant(1.0f));  // 0.3 units or 0.3 degrees per tick
  const auto walk = [&](MouseButton b, int x, int y, int frameMs, int frames) {
    Move(x, y);
    const auto ref = Snapshot();
    Press(x, y, b);
    for (int i = 0; i < frames; ++i) {
      win::GetClock().sleepFor(std::chrono::milliseconds(frameMs));  // the frame's time
      win::DoEvents();
    }
    Release(x, y, b);
    return ref;
  };
  // 21 frames of 47 ms: 987 ms, the press tick and 63 slots.
  auto ref = walk(MouseButton::Left, 80, 10, 47, 21);
  EXPECT_NEAR(Pos(R().CameraPivotFrame, ref).z, 0.3f * 64, 0.31);
  // Turning (right button, right edge) at 10 frames a second for 500 ms: 32 slots.
  ref = walk(MouseButton::Right, 130, 60, 100, 5);
  rm::D3DVECTOR dir, up;
  R().CameraPivotFrame->GetOrientation(ref, dir, up);
  EXPECT_NEAR(std::atan2(dir.x, dir.z), 0.3 * 33 / 180 * 3.14159265, 0.3 / 180 * 3.14159265 + 1e-4);
  // One stall of 2 s: the step after it makes up 8 ticks, not 128.
  ref = walk(MouseButton::Left, 80, 10, 2000, 1);
  EXPECT_NEAR(Pos(R().CameraPivotFrame, ref).z, 0.3f * 9, 1e-3);
}

// ---------------------------------------------------------------- picking

class ViewPick : public ViewMouse {
 protected:
  void SetUp() override {
    ViewMouse::SetUp();
    if (IsSkipped()) return;
    Put(ids::MoveMode, Variant(int32_t(0)));
    // The box fills the middle of the view: name it and number it as project mesh 1.
    std::shared_ptr<rm::Direct3DRMVisualArray> visuals;
    model->GetVisuals(visuals);
    std::shared_ptr<rm::Direct3DRMVisual> v;
    visuals->GetElement(0, v);
    v->QueryMeshBuilder(mesh);
    mesh->SetName("Wand");
    mesh->SetAppData(1);
    R().MeshOverrides.Reset();
    R().MeshOverrides.Grow(1);
    R().MeshOverrideCount = 1;
    Call(ids::Render);
  }
  Variant SetMaterial(std::vector<Variant> options, Variant* returnText = nullptr) {
    std::vector<Variant> args = {Variant(80.0f), Variant(60.0f)};
    options.resize(13);
    if (returnText) options[11] = *returnText;
    args.insert(args.end(), options.begin(), options.end());
    const Variant r = Call(ids::PickedMeshSetMaterial, args);
    return r;
  }
  rm::D3DCOLOR Colour() {
    std::shared_ptr<rm::Direct3DRMFace> face;
    mesh->GetFace(0, face);
    return face->GetColor();
  }
  std::shared_ptr<rm::Direct3DRMMeshBuilder> mesh;
};

TEST_F(ViewPick, InfoAtAMeshAndAtTheBackground) {
  EXPECT_TRUE(Call(ids::PickedMeshGetInfo, {Variant(80.0f), Variant(60.0f)}).toBool());
  // Background and outside the control.
  for (auto [x, y] : {std::pair{2.0f, 2.0f}, {-1.0f, 60.0f}, {80.0f, 121.0f}})
    EXPECT_FALSE(Call(ids::PickedMeshGetInfo, {Variant(x), Variant(y)}).toBool()) << x << "," << y;
  std::string name;
  int32_t data = 0;
  EXPECT_TRUE(control->PickedMeshGetInfo(80, 60, name, data));
  EXPECT_EQ(name, "Wand");
  EXPECT_EQ(data, 1);
  // The mesh builder; nothing under the pixel keeps what the caller passed.
  std::shared_ptr<rm::Direct3DRMMeshBuilder> mb;
  EXPECT_TRUE(control->PickedMeshGetMeshBuilder(80, 60, mb));
  EXPECT_EQ(mb, mesh);
  EXPECT_TRUE(control->PickedMeshGetMeshBuilder(2, 2, mb));
  EXPECT_EQ(mb, mesh);
  // Outside the control: false, and MB keeps its mesh.
  for (auto [x, y] : {std::pair{-1.0f, 60.0f}, {161.0f, 60.0f}, {80.0f, -0.5f}, {80.0f, 121.0f}}) {
    EXPECT_FALSE(control->PickedMeshGetMeshBuilder(x, y, mb)) << x << "," << y;
    EXPECT_EQ(mb, mesh);
  }
}

TEST_F(ViewPick, ColoursAndTransparencyRecordedAsOverrides) {
  auto& o = R().MeshOverrides[1];
  // OLE red keeps the mesh's alpha.
  mesh->SetColor(rm::D3DRMCreateColorRGBA(0, 1, 0, 0.5f));
  EXPECT_TRUE(SetMaterial({Variant(), Variant(), Variant::boolean(true), Variant(int32_t(0x0000FF))}).toBool());
  EXPECT_FLOAT_EQ(rm::D3DRMColorGetRed(Colour()), 1);
  EXPECT_FLOAT_EQ(rm::D3DRMColorGetGreen(Colour()), 0);
  EXPECT_NEAR(rm::D3DRMColorGetAlpha(Colour()), 0.5f, 0.003);
  EXPECT_EQ(o.Changed, 1);
  EXPECT_EQ(static_cast<rm::D3DCOLOR>(o.Color), Colour());
  // Transparency only: red stays, alpha becomes 0.3.
  EXPECT_TRUE(SetMaterial({Variant(), Variant(), Variant(), Variant(), Variant::boolean(true), Variant(0.0f),
                           Variant(0.0f), Variant(1.0f), Variant(0.3f), Variant::boolean(true)})
                  .toBool());
  EXPECT_FLOAT_EQ(rm::D3DRMColorGetRed(Colour()), 1);
  EXPECT_FLOAT_EQ(rm::D3DRMColorGetBlue(Colour()), 0);
  EXPECT_NEAR(rm::D3DRMColorGetAlpha(Colour()), 0.3f, 0.003);
  EXPECT_EQ(static_cast<rm::D3DCOLOR>(o.Color), Colour());
  // A texture with its path.
  std::shared_ptr<rm::Direct3DRMTexture> texture;
  const auto file = base->path() / "oak.bmp";
  const auto bytes = demo::Bitmap(4, 4, [](int, int) { return 0x808080u; });
  ASSERT_TRUE(winfs::WriteFileBytes(winfs::ToWindows(file), {reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  ASSERT_TRUE(rm::SUCCEEDED(R().D3DRM->LoadTexture(winfs::ToWindows(file), texture)));
  std::vector<Variant> withTexture = {Variant::boolean(true), rm::ToVariant(texture)};
  withTexture.resize(13);
  withTexture[12] = Variant(std::string("C:\\DB\\TEXTURES\\oak.bmp"));
  EXPECT_TRUE(SetMaterial(withTexture).toBool());
  EXPECT_EQ(o.TexturePath, "C:\\DB\\TEXTURES\\oak.bmp");
  int32_t colour = 0;
  std::string textureName;
  std::shared_ptr<rm::Direct3DRMTexture> got;
  EXPECT_TRUE(control->PickedMeshGetMaterial(80, 60, colour, textureName, got));
  EXPECT_EQ(got, texture);
  EXPECT_EQ(static_cast<rm::D3DCOLOR>(colour), Colour());
}

TEST_F(ViewPick, MeshesThatAreNotTheProjectsAreRefused) {
  const Variant red[] = {Variant(), Variant(), Variant::boolean(true), Variant(int32_t(0x0000FF))};
  auto ask = [&](bool noImported, std::string* text) {
    std::vector<Variant> args(red, red + 4);
    args.resize(10);
    args.push_back(Variant::boolean(noImported));
    Variant t(std::string("untouched"));
    args.push_back(t);
    std::vector<Variant> all = {Variant(80.0f), Variant(60.0f)};
    all.insert(all.end(), args.begin(), args.end());
    automation::Args a(all);
    const bool r = control->PickedMeshSetMaterial(80, 60, a);
    if (text) *text = all[13].toString();
    return r;
  };
  const rm::D3DCOLOR before = Colour();
  Mod_Global::LanguageCode = 1;
  mesh->SetAppData(-2);
  std::string text;
  EXPECT_FALSE(ask(true, &text));
  EXPECT_EQ(text.rfind("3D-objects couldn't be edited", 0), 0u) << text;
  EXPECT_FALSE(ask(false, &text));
  EXPECT_EQ(text, "untouched");
  for (int32_t data : {-1, 0}) {
    mesh->SetAppData(data);
    EXPECT_FALSE(ask(true, &text)) << data;
  }
  mesh->SetAppData(1);
  for (const char* name : {"BOUNDINGBOX", " boundingBox "}) {
    mesh->SetName(name);
    EXPECT_FALSE(ask(false, nullptr)) << name;
  }
  EXPECT_EQ(Colour(), before);
  EXPECT_EQ(R().MeshOverrides[1].Changed, 0);
  // A project mesh beyond the override table: changed, nothing recorded.
  mesh->SetName("Wand");
  mesh->SetAppData(2);
  EXPECT_TRUE(ask(false, nullptr));
  EXPECT_NE(Colour(), before);
  EXPECT_EQ(R().MeshOverrides[1].Changed, 0);
}

}  // namespace
}  // namespace kevor::test
