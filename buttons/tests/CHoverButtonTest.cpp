/*
 * Tests the CHoverButton state machine through the HooverButton control, its painting and layout,
 * the control shown again without its CHoverButton, and the subclassing helpers. TransitionTest
 * replays mouse steps at surface pixels and checks the Hover, Down and Pressed flags, the mouse
 * capture and the recorded events. LooksTest and LayoutTest read the drawn surface pixel by pixel
 * and find the caption and picture as bounding boxes of their colours.
 */
#include "ButtonFixture.h"
#include "buttons/modCBDeclares.h"
#include "buttons/modCBSubclass.h"

namespace btns::test {
namespace {

using automation::Variant;

// ---------------------------------------------------------------- state machine

struct Step {
  // Any kind other than m or p is replayed as a release.
  char kind;  // m move, p press, r release (left button)
  int x, y;
};
struct TransitionCase {
  const char* name;
  std::vector<Step> steps;
  // This is the expected state after the last step; captured means the surface window holds the
  // mouse capture.
  bool hover, down, pressed, captured;
  std::vector<std::string> events;
};

class TransitionTest : public ButtonTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, FollowsTheTable) {
  const auto& c = GetParam();
  place();
  // Events raised while placing are dropped, so each row lists only those its steps cause.
  events.clear();
  for (const auto& s : c.steps) {
    if (s.kind == 'm') move(s.x, s.y);
    else if (s.kind == 'p') press(s.x, s.y);
    else release(s.x, s.y);
  }
  const auto& b = *button()->Button();
  EXPECT_EQ(b.Hover(), c.hover);
  EXPECT_EQ(b.Down(), c.down);
  EXPECT_EQ(b.Pressed(), c.pressed);
  EXPECT_EQ(win::GetCapture() == surfaceWnd(), c.captured);
  EXPECT_EQ(events, c.events);
}

// The surface is 81 x 36 pixels; x 100 lies outside it on the host.
INSTANTIATE_TEST_SUITE_P(
    HoverButton, TransitionTest,
    ::testing::Values(
        TransitionCase{"enter", {{'m', 5, 5}}, true, false, false, true, {"MouseOver"}},
        TransitionCase{"leave", {{'m', 5, 5}, {'m', 100, 5}}, false, false, false, false, {"MouseOver", "MouseOut"}},
        TransitionCase{"press", {{'m', 5, 5}, {'p', 5, 5}}, false, true, true, true, {"MouseOver"}},
        TransitionCase{"held outside", {{'m', 5, 5}, {'p', 5, 5}, {'m', 100, 5}}, false, true, false, true, {"MouseOver"}},
        TransitionCase{"click", {{'m', 5, 5}, {'p', 5, 5}, {'r', 5, 5}}, true, false, false, false, {"MouseOver", "Click"}},
        TransitionCase{"release outside",
                       {{'m', 5, 5}, {'p', 5, 5}, {'m', 100, 5}, {'r', 100, 5}},
                       false, false, false, false, {"MouseOver"}},
        TransitionCase{"out and back in",
                       {{'m', 5, 5}, {'p', 5, 5}, {'m', 100, 5}, {'m', 6, 6}, {'r', 6, 6}},
                       true, false, false, false, {"MouseOver", "Click"}},
        TransitionCase{"move after click takes the capture again without a second enter",
                       {{'m', 5, 5}, {'p', 5, 5}, {'r', 5, 5}, {'m', 6, 6}},
                       true, false, false, true, {"MouseOver", "Click"}},
        TransitionCase{"right column and bottom row count as inside",
                       {{'m', 5, 5}, {'m', 81, 36}}, true, false, false, true, {"MouseOver"}},
        TransitionCase{"left of the window reads as x 65535", {{'m', 5, 5}, {'m', -1, 5}},
                       false, false, false, false, {"MouseOver", "MouseOut"}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // an underscore; "held outside" becomes held_outside.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(ButtonTest, OtherButtonsAndDoubleClicksReachTheSurface) {
  place();
  move(5, 5);
  events.clear();
  // Right-button presses reach the control as MouseDown and MouseUp with button 2 and the surface
  // position, and no Click follows.
  press(20, 7, win::MouseButton::Right);
  release(21, 8, win::MouseButton::Right);
  EXPECT_EQ(events, (std::vector<std::string>{"MouseDown(2,20,7)", "MouseUp(2,21,8)"}));

  events.clear();
  // A second on the virtual clock ends any pairing with the earlier press, so the next two clicks
  // form a fresh Click and DblClick.
  win::AdvanceTime(std::chrono::milliseconds(1000));
  press(5, 5);
  release(5, 5);
  press(5, 5);
  release(5, 5);
  EXPECT_EQ(events, (std::vector<std::string>{"Click", "DblClick"})) << "no MouseDown/MouseMove while attached";
}

TEST_F(ButtonTest, HidingDetachesAndRestoresTheSurfaceProcedure) {
  place();
  const LONG subclassed = win::GetWindowLong(surfaceWnd(), win::GWL_WNDPROC);
  EXPECT_EQ(subclassed, win::MakeWndProc(&SubclassWindowProc));
  EXPECT_NE(win::GetProp(surfaceWnd(), "MsgTarget"), 0u);

  // Hiding drops the CHoverButton, the surface gets its earlier procedure back, and both routing
  // properties are removed.
  ext->SetVisible(false);
  EXPECT_EQ(button()->Button(), nullptr);
  EXPECT_NE(win::GetWindowLong(surfaceWnd(), win::GWL_WNDPROC), subclassed);
  EXPECT_EQ(win::GetProp(surfaceWnd(), "MsgTarget"), 0u);
  EXPECT_EQ(win::GetProp(surfaceWnd(), "OrgWndProc"), 0u);

  // Shown again it stays without its CHoverButton: clicks come from the surface.
  ext->SetVisible(true);
  win::DoEvents();
  events.clear();
  move(5, 5);
  click(5, 5);
  // Without a CHoverButton the surface's own events arrive as MouseMove with button 0, then
  // MouseDown and MouseUp with button 1, then Click.
  EXPECT_EQ(events, (std::vector<std::string>{"MouseMove(0,5,5)", "MouseDown(1,5,5)", "MouseUp(1,5,5)", "Click"}));
}

TEST_F(ButtonTest, UnloadingTheHostFromClickIsSafe) {
  place();
  bool clicked = false;
  button()->advise([&](int n, std::vector<Variant>&) {
    if (n == evClick) {
      clicked = true;
      // The host unloads from inside the Click handler; afterwards the form is not loaded and the
      // surface window no longer exists.
      host->Unload();
    }
  });
  const HWND surface = surfaceWnd();
  move(5, 5);
  click(5, 5);
  EXPECT_TRUE(clicked);
  EXPECT_FALSE(host->IsLoaded());
  EXPECT_FALSE(win::IsWindow(surface)) << "destroyed once the click returned";
}

// ---------------------------------------------------------------- painting

class LooksTest : public ButtonTest {
 protected:
  // kBack is the surface background of a placed button, and kEdge and kText are written as edge
  // and fore colours so their pixels can be told apart.
  static constexpr COLORREF kBack = 0xC0C0C0;
  static constexpr COLORREF kEdge = 0x0000FF;
  static constexpr COLORREF kText = 0xFF0000;

  // The keys are written in lower case, and drawedge sets the one shared value for every button on
  // the thread.
  void placeLooks(bool drawEdge) {
    automation::PropertyBag bag;
    bag.WriteProperty("edgecolor", Variant(int32_t(kEdge)));
    bag.WriteProperty("forecolor", Variant(int32_t(kText)));
    bag.WriteProperty("caption", Variant("Ab"));
    bag.WriteProperty("drawedge", Variant::boolean(drawEdge));
    place(&bag);
  }
  // The frame pixels as drawn by the edge call with these flags on the background.
  void expectEdge(UINT edge, UINT flags) {
    // The expected frame is drawn on a separate 81 x 36 surface cleared to kBack, and only the two
    // outer rows and columns are compared, so caption pixels stay out of the comparison.
    auto ref = gdi::Surface::Create(81, 36);
    HDC dc = gdi::CreateDCForSurface(ref, 0, 0, RECT{0, 0, 81, 36});
    ref->Clear(kBack);
    RECT r{0, 0, 81, 36};
    gdi::DrawEdge(dc, &r, edge, flags);
    gdi::DeleteDC(dc);
    for (int x = 0; x < 81; ++x)
      for (int y : {0, 1, 34, 35}) ASSERT_EQ(pixel(x, y), ref->GetPixel(x, y)) << x << "," << y;
    for (int y = 0; y < 36; ++y)
      for (int x : {0, 1, 79, 80}) ASSERT_EQ(pixel(x, y), ref->GetPixel(x, y)) << x << "," << y;
  }
};

TEST_F(LooksTest, EachLookDrawsItsFrameAndThePressedCaptionMoves) {
  placeLooks(true);
  // idle: a one-pixel frame in the edge colour over the whole surface
  EXPECT_EQ(pixel(0, 0), kEdge);
  EXPECT_EQ(pixel(80, 35), kEdge);
  EXPECT_EQ(pixel(1, 1), kBack);
  const RECT idleText = boxOf(kText);
  EXPECT_EQ(idleText.bottom - idleText.top, 9) << "the test face's glyph rows";

  // Hovering draws a raised inner edge, and the caption stays where it was.
  move(5, 5);
  expectEdge(gdi::BDR_RAISEDINNER, gdi::BF_RECT);
  EXPECT_EQ(boxOf(kText), idleText);

  // Pressing sinks the edge with BF_SOFT and moves the caption one pixel right and one down.
  press(5, 5);
  expectEdge(gdi::BDR_SUNKENINNER, gdi::BF_RECT | gdi::BF_SOFT);
  const RECT pressedText = boxOf(kText);
  EXPECT_EQ(pressedText.left, idleText.left + 1);
  EXPECT_EQ(pressedText.top, idleText.top + 1);

  // Dragged outside while still held, the edge is raised again but keeps BF_SOFT, and the caption
  // goes back to its idle place.
  move(100, 5);
  expectEdge(gdi::BDR_RAISEDINNER, gdi::BF_RECT | gdi::BF_SOFT);
  EXPECT_EQ(boxOf(kText), idleText);
}

TEST_F(LooksTest, WithoutDrawEdgeNoFrameButThePressStillShifts) {
  placeLooks(false);
  const RECT idleText = boxOf(kText);
  // With DrawEdge off the top row stays background in every look, yet pressing still moves the
  // caption by one pixel.
  for (int x : {0, 40, 80}) EXPECT_EQ(pixel(x, 0), kBack);
  move(5, 5);
  press(5, 5);
  for (int x : {0, 40, 80}) EXPECT_EQ(pixel(x, 0), kBack);
  EXPECT_EQ(pixel(0, 20), kBack);
  EXPECT_EQ(boxOf(kText).left, idleText.left + 1);
}

TEST_F(LooksTest, DisabledButtonsUseTheDisabledColourForFrameAndCaption) {
  automation::PropertyBag bag;
  bag.WriteProperty("caption", Variant("Ab"));
  bag.WriteProperty("enabled", Variant::boolean(false));
  bag.WriteProperty("disablededgecolor", Variant(int32_t(0x00FF00)));
  bag.WriteProperty("forecolor", Variant(int32_t(kText)));
  place(&bag);
  EXPECT_EQ(pixel(0, 0), 0x00FF00u);
  // No pixel carries the fore colour while disabled, so the colour's box is empty and its right
  // edge is 0.
  EXPECT_EQ(boxOf(kText).right, 0) << "caption in the disabled colour";
  int captionPixels = 0;
  for (int y = 2; y < 34; ++y)
    for (int x = 2; x < 79; ++x) captionPixels += pixel(x, y) == 0x00FF00u;
  // Each glyph of the test face fills a 4 x 9 box, so the two characters give 72 pixels.
  EXPECT_EQ(captionPixels, 2 * 4 * 9) << "\"Ab\" in the disabled colour";
}

struct LayoutCase {
  const char* name;
  int16_t textMode;
  const char* caption;
  bool pressed;
  RECT picture;   // where the 10 x 8 picture lands
  int textTop;    // first caption row, -1 for no caption
};

class LayoutTest : public ButtonTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, PlacesPictureAndCaption) {
  const auto& c = GetParam();
  automation::PropertyBag bag;
  bag.WriteProperty("pictureup", Variant(automation::ObjectRef(SolidPicture(10, 8, 255, 0, 0))));
  bag.WriteProperty("caption", Variant(c.caption));
  bag.WriteProperty("textmode", Variant(c.textMode));
  bag.WriteProperty("forecolor", Variant(int32_t(0xFF0000)));
  place(&bag);
  // The pressed rows expect picture and caption one pixel right and down in modes 0 and 1, while
  // mode 2 and an empty caption keep the picture at rows 14 to 22.
  if (c.pressed) {
    move(5, 30);
    press(5, 30);
  }
  // SolidPicture takes red, green and blue, and a COLORREF keeps red in its low byte, so the
  // picture's pixels read as 0x0000FF.
  EXPECT_EQ(boxOf(0x0000FF), c.picture);
  const RECT text = boxOf(0xFF0000);
  // A caption that is not drawn leaves no pixel in the fore colour, so its box is empty.
  if (c.textTop < 0) EXPECT_EQ(text.right, 0);
  else EXPECT_EQ(text.top, c.textTop);
}

// Surface 81 x 36, picture 10 x 8, caption one line of the 11-pixel test face.
INSTANTIATE_TEST_SUITE_P(
    HoverButton, LayoutTest,
    ::testing::Values(LayoutCase{"over_text", 0, "Ab", false, {36, 6, 46, 14}, 15},
                      LayoutCase{"over_text_pressed", 0, "Ab", true, {37, 7, 47, 15}, 16},
                      LayoutCase{"centred_text", 1, "Ab", false, {36, 14, 46, 22}, 12},
                      LayoutCase{"centred_text_pressed", 1, "Ab", true, {37, 15, 47, 23}, 13},
                      LayoutCase{"mode_2_picture_alone", 2, "Ab", false, {36, 14, 46, 22}, -1},
                      LayoutCase{"mode_2_does_not_move", 2, "Ab", true, {36, 14, 46, 22}, -1},
                      LayoutCase{"no_caption_centred", 0, "", true, {36, 14, 46, 22}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the object alone

TEST_F(ButtonTest, NewlyAttachedObjectDrawsCommandInFrameColourZero) {
  // Edges are switched on here because the fixture's SetUp turns them off for the thread.
  HooverButton::SetSharedDrawEdge(true);
  auto box = host->Add<forms::PictureBox>("Plain");
  box->SetBorderStyle(0);
  box->SetBackColor(0xC0C0C0);
  box->SetPixelRect(RECT{0, 0, 60, 20});
  // The CHoverButton is attached straight to a plain picture box with no control, so it keeps its
  // own defaults: caption Command, not enabled, and frame colour 0.
  CHoverButton hb;
  hb.Attach(box);
  hb.Redraw();
  win::UpdateWindow(box->hWnd());
  auto s = win::GetWindowSurface(box->hWnd());
  EXPECT_EQ(s->GetPixel(0, 0), 0u) << "frame colour 0; a new object is not enabled";
  EXPECT_EQ(hb.Caption(), "Command");
  int textPixels = 0;
  for (int y = 2; y < 18; ++y)
    for (int x = 2; x < 58; ++x) textPixels += s->GetPixel(x, y) != 0xC0C0C0;
  EXPECT_EQ(textPixels, 7 * 4 * 9) << "seven glyph boxes of the test face";

  // Style 3 selects EDGE_RAISED, while style 4 is unknown and leaves the raised and sunken flags
  // as they were.
  hb.SetBorderStyle(3);
  EXPECT_EQ(hb.RaisedEdge(), gdi::EDGE_RAISED);
  hb.SetBorderStyle(4);
  EXPECT_EQ(hb.RaisedEdge(), gdi::EDGE_RAISED) << "an unknown style keeps the flags";
  EXPECT_EQ(hb.SunkenEdge(), gdi::EDGE_SUNKEN);
  hb.SetEnabled(1);
  win::UpdateWindow(box->hWnd());
  hb.Detach();
  EXPECT_EQ(win::GetProp(box->hWnd(), "MsgTarget"), 0u);
}

TEST_F(ButtonTest, SubclassingKeepsOneRouteAndOneOriginalPerWindow) {
  auto a = host->Add<forms::PictureBox>("A");
  auto b = host->Add<forms::PictureBox>("B");
  // Each counter passes every message on to the window's original procedure, so the boxes keep
  // their own handling while WM_USER is counted.
  struct Counter : IMessageTarget {
    int seen = 0;
    LRESULT Message(HWND h, UINT m, WPARAM w, LPARAM l) override {
      if (m == win::WM_USER) ++seen;
      return CallOldWindowProc(h, m, w, l);
    }
  } ta, tb;
  // origA is read before subclassing so the test can check that Unsubclass puts back exactly that
  // procedure.
  const LONG origA = win::GetWindowLong(a->hWnd(), win::GWL_WNDPROC);
  Subclass(a->hWnd(), &ta);
  Subclass(b->hWnd(), &tb);
  win::SendMessage(a->hWnd(), win::WM_USER, 0, 0);
  win::SendMessage(b->hWnd(), win::WM_USER, 0, 0);
  win::SendMessage(b->hWnd(), win::WM_USER, 0, 0);
  EXPECT_EQ(ta.seen, 1);
  EXPECT_EQ(tb.seen, 2);
  Unsubclass(a->hWnd());
  EXPECT_EQ(win::GetWindowLong(a->hWnd(), win::GWL_WNDPROC), origA);
  // After Unsubclass the message goes straight to the original procedure, so ta's count stays at
  // 1.
  win::SendMessage(a->hWnd(), win::WM_USER, 0, 0);
  EXPECT_EQ(ta.seen, 1);
  Unsubclass(b->hWnd());
  // LoWord of -1 keeps the low 16 bits, 0xFFFF = 65535, and HiWord of 0xFFFF0000 reads the high
  // half as signed, giving -1.
  EXPECT_EQ(LoWord(-1), 65535);
  EXPECT_EQ(HiWord(static_cast<int32_t>(0xFFFF0000u)), -1);
}

}  // namespace
}  // namespace btns::test
