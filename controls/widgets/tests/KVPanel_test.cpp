/*
 * Tests the slider panel and the shared panel frame through a widget fixture that places a
 * control, injects mouse and key input, reads painted pixels and records raised events as strings.
 * The slider tests set the panel up as the host does, then check the layout of holder, track,
 * knob, label and ticks, the drag, click, wheel and key steps with their range limits, the colour
 * picker, the captions in both languages and the stored properties. The frame tests cover the
 * close symbol, the caption drag, the background stretch and the painted bevel. A small list panel
 * built on the same frame checks list placement, tooltips and which buttons drag.
 */
#include "controls/widgets/KVPanel.h"
#include "controls/widgets/WidgetMath.h"

#include <filesystem>
#include <functional>

#include "WidgetFixture.h"
#include "controls/services/Mod_Global.h"
#include "platform/forms/PictureBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"

namespace kevor::widgets::test {
namespace {

using D = KVPanel::DispId;

// A 65 x 282 panel: the holder is 59 x 250 at (3, 26), its value label 14 high.
class SliderTest : public WidgetTest {
 protected:
  // Places a panel at (7, 7), 65 x 282 unless sized otherwise; a bag, when given, supplies stored
  // properties at load.
  KVPanel& panel(const automation::PropertyBag* bag = nullptr, int w = 65, int h = 282) {
    return place(std::make_shared<KVPanel>(), 7, 7, w, h, bag);
  }
  // The host's set-up of a slider task, in its order.
  void task(KVPanel& p, int32_t max, int32_t min, int32_t value) {
    // Hides the picker first so the steps go to the scale. Events are cleared at the end, so a
    // check sees only what its own action raised.
    p.callId(D::ShowColorPicker, {Variant::boolean(false)});
    p.callId(D::SetCaption, {Variant("Sonnenwinkel")});
    p.putId(D::Max, Variant(max));
    p.putId(D::Min, Variant(min));
    p.putId(D::Value, Variant(value));
    events.clear();
  }
  HWND holder(KVPanel& p) const { return p.HolderBox()->hWnd(); }
  // The knob's top in the holder's pixels, which the drag tests compare.
  double knobTop(KVPanel& p) const { return p.Knob()->PixelRect().top; }
};

TEST_F(SliderTest, LayoutOfHolderTrackKnobLabelTicksAndPicker) {
  KVPanel& p = panel();
  EXPECT_EQ(p.HolderBox()->PixelRect(), (win32::RECT{3, 26, 62, 276}));
  EXPECT_EQ(p.ValueLabel()->PixelRect().top, 236);
  EXPECT_EQ(p.ValueLabel()->PixelRect().width(), 59);
  // The track's left of 25.5 rounds to even, 26; the track is 8 wide and 226 high.
  EXPECT_EQ(p.Track()->PixelRect(), (win32::RECT{26, 5, 34, 231}));  // x 25.5 to even
  // The knob is 21 square; Value 0 puts its top at 215, so its bottom meets the label at 236.
  EXPECT_EQ(p.Knob()->PixelRect(), (win32::RECT{19, 215, 40, 236}));  // Value 0: the bottom
  EXPECT_EQ(p.Tick(0)->Y1(), 5);
  EXPECT_DOUBLE_EQ(p.Tick(4)->Y1(), 5 + 226.0 / 9 * 4);
  EXPECT_EQ(p.Tick(9)->Y1(), 230);
  EXPECT_EQ(p.Tick(9)->X2(), 54);
  EXPECT_EQ(p.Picker()->PixelRect(), p.HolderBox()->PixelRect());
  EXPECT_EQ(pixel(holder(p), 30, 100), RGB(0, 0, 0));           // the black track
  EXPECT_EQ(pixel(holder(p), 26, 100), RGB(255, 255, 255));     // its white border
  EXPECT_EQ(pixel(holder(p), 10, 5), RGB(255, 255, 255));       // tick 0
}

TEST_F(SliderTest, WorkedDragStepReleaseAndWriteBack) {
  KVPanel& p = panel();
  task(p, 360, 0, 90);
  // The press at y 150 does not step; the move to y 100 does, giving 215 and a knob top of 89 as
  // in the worked drag.
  press(holder(p), 30, 150);
  move(holder(p), 30, 100);
  EXPECT_EQ(p.getId(D::Value).toI4(), 215);
  EXPECT_EQ(knobTop(p), 89);
  EXPECT_EQ(p.ValueLabel()->Caption(), "215");
  EXPECT_TRUE(events.empty());  // nothing is raised while dragging
  release(holder(p), 30, 100);
  // One Change, raised only at release and carrying the final value.
  EXPECT_EQ(events, std::vector<std::string>({"Change:215"}));

  // The knob placed from a written value differs from the one the drag left: 87 here against 89.
  p.putId(D::Value, Variant(int32_t(215)));
  EXPECT_EQ(knobTop(p), 87);  // 215 / 360 * 145 = 86.6
}

// Showing the value may run queued input (a handler of the label pumps
// here); a move that arrives inside a step must not start a second one.
TEST_F(SliderTest, AMoveArrivingDuringADragStepIsIgnored) {
  KVPanel& p = panel();
  task(p, 360, 0, 90);
  press(holder(p), 30, 150);
  int shown = 0;
  const HWND h = holder(p);
  p.ValueLabel()->Change.connectForSourceLife([&] {
    // Only the first showing injects and pumps, so the handler cannot loop on its own nested
    // steps.
    if (shown++ > 0) return;
    win::InjectMouseMove(screen(h, 30, 12));
    win::DoEvents();
  });
  move(h, 30, 100);
  // Had the nested move been handled, y 12 would have given Max, 360.
  EXPECT_EQ(p.getId(D::Value).toI4(), 215);  // not 360 from the nested step at y 12
  EXPECT_EQ(shown, 1);
  release(h, 30, 100);
}

TEST_F(SliderTest, StepsOutsideTheScaleMoveNothing) {
  KVPanel& p = panel();
  task(p, 360, 0, 90);
  const double before = knobTop(p);
  press(holder(p), 30, 150);
  // Row 11 lies above the scale and 240 is HH - 10; neither changes the value or moves the knob.
  for (int y : {11, 240}) {
    move(holder(p), 30, y);
    EXPECT_EQ(p.getId(D::Value).toI4(), 90) << y;
    EXPECT_EQ(knobTop(p), before) << y;
  }
  // Row 12 gives Max, and 228 is where the scale ends, giving 0.
  move(holder(p), 30, 12);
  EXPECT_EQ(p.getId(D::Value).toI4(), 360);
  move(holder(p), 30, 228);
  EXPECT_EQ(p.getId(D::Value).toI4(), 0);
  release(holder(p), 30, 228);
}

TEST_F(SliderTest, ValueWritesOutsideTheRangeAreIgnored) {
  KVPanel& p = panel();
  task(p, 100, 0, 50);
  p.ChangedProperties();
  // 101 and -1 fall outside 0 .. 100; the value and its label both stay at 50.
  for (int32_t v : {101, -1}) {
    p.putId(D::Value, Variant(v));
    EXPECT_EQ(p.getId(D::Value).toI4(), 50) << v;
    EXPECT_EQ(p.ValueLabel()->Caption(), "50");
  }
  p.putId(D::Value, Variant(int32_t(100)));
  // A value equal to Max puts the knob at the very top.
  EXPECT_EQ(knobTop(p), 0);
  task(p, 100, 0, 90);
  p.putId(D::Max, Variant(int32_t(10)));  // the range alone does not move the value
  EXPECT_EQ(p.getId(D::Value).toI4(), 90);
}

TEST_F(SliderTest, RightClickReportsTheUnchangedValue) {
  KVPanel& p = panel();
  task(p, 100, 0, 42);
  // A right click reports the current value without changing it.
  click(holder(p), 30, 100, win::MouseButton::Right);
  EXPECT_EQ(events, std::vector<std::string>({"Change:42"}));
}

// Besides the drag: a click on the scale sets the value there, the wheel
// and the arrow and page keys step it; each reports the value with Change.
// A click on the knob, and any step while the picker shows, change nothing.
TEST_F(SliderTest, ClickWheelAndKeysMoveTheValue) {
  KVPanel& p = panel();
  const HWND h = holder(p);
  // Presses and releases the key, then pumps so the panel handles both.
  const auto key = [](int vk) {
    win::InjectKey(vk, true);
    win::InjectKey(vk, false);
    win::DoEvents();
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    int32_t value;
  } cases[] = {
      {"click on the scale", [&] { click(h, 30, 100); }, 215},
      {"click on the knob", [&] { click(h, 30, static_cast<int>(knobTop(p)) + 10); }, 90},
      {"wheel notch up", [&] { win::InjectMouseWheel(120, screen(h, 30, 100)); win::DoEvents(); }, 93},
      {"two notches down", [&] { win::InjectMouseWheel(-240, screen(h, 30, 100)); win::DoEvents(); }, 84},
      {"Up", [&] { p.HolderBox()->SetFocus(); key(win::VK_UP); }, 91},
      {"Left", [&] { p.HolderBox()->SetFocus(); key(win::VK_LEFT); }, 89},
      {"Page Down", [&] { p.HolderBox()->SetFocus(); key(win::VK_NEXT); }, 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts again from 90 with no events. A wheel notch of 120 steps by 3, so two
    // notches down give 84; the arrows step by 1, and Page Down moves from 90 to 54.
    task(p, 360, 0, 90);
    c.act();
    EXPECT_EQ(p.getId(D::Value).toI4(), c.value);
    EXPECT_EQ(events, std::vector<std::string>({"Change:" + std::to_string(c.value)}));
  }
  // At Max the Up key neither steps nor raises Change.
  task(p, 10, 1, 10);
  key(win::VK_UP);
  EXPECT_EQ(p.getId(D::Value).toI4(), 10) << "the top ends the steps";
  EXPECT_TRUE(events.empty());
  p.callId(D::ShowColorPicker, {Variant::boolean(true)});
  key(win::VK_DOWN);
  EXPECT_EQ(p.getId(D::Value).toI4(), 10) << "the picker takes no steps";
}

TEST_F(SliderTest, PointerFollowsTheScaleAndTheDrag) {
  KVPanel& p = panel();
  move(holder(p), 30, 100);
  // vbCustom is the hand shown over the scale; row 11 above it shows the arrow.
  EXPECT_EQ(p.HolderBox()->MousePointer(), forms::vbCustom);
  move(holder(p), 30, 11);
  EXPECT_EQ(p.HolderBox()->MousePointer(), forms::vbArrow);
  press(holder(p), 30, 11);
  EXPECT_EQ(p.HolderBox()->MousePointer(), forms::vbCustom);  // a left press shows the hand
}

TEST_F(SliderTest, PickerRowsAndItsBackground) {
  KVPanel& p = panel();
  p.callId(D::ShowColorPicker, {Variant::boolean(true)});
  ASSERT_TRUE(p.Picker()->Visible());
  const HWND picker = p.Picker()->hWnd();
  struct {
    int x, y;
    int32_t colour;
  } cases[] = {{5, 3, 0x00FFFFFF}, {5, 18, 0x00090803}, {19, 84, 0x00FF0000}, {40, 84, 0x00C0C0C0}};
  for (const auto& c : cases) {
    events.clear();
    // A right press and release over the picker reports the colour under it as Change; (40, 84)
    // hits the grey background, not a swatch.
    press(picker, c.x, c.y, win::MouseButton::Right);
    release(picker, c.x, c.y, win::MouseButton::Right);
    EXPECT_EQ(events, std::vector<std::string>({"Change:" + std::to_string(c.colour)})) << c.x << "," << c.y;
  }
  p.callId(D::ShowColorPicker, {Variant::boolean(false)});
  EXPECT_FALSE(p.Picker()->Visible());
}

TEST_F(SliderTest, LanguageAndCaption) {
  KVPanel& p = panel();
  // The caption starts in German. Setting the language replaces any caption given with SetCaption,
  // so switching back shows "Farben" again.
  EXPECT_EQ(p.Frame().Caption(), "Farben");
  p.putId(D::SetLanguage, Variant(int32_t(1)));
  EXPECT_EQ(p.Frame().Caption(), "Colors");
  EXPECT_EQ(p.Frame().CaptionLabel(1)->Caption(), "Colors");
  EXPECT_EQ(p.Frame().CloseSymbol()->ToolTipText(), "Close");
  p.callId(D::SetCaption, {Variant("Lichtst\xC3\xA4rke")});
  EXPECT_EQ(p.Frame().Caption(), "Lichtst\xC3\xA4rke");
  p.putId(D::SetLanguage, Variant(int32_t(0)));
  EXPECT_EQ(p.Frame().Caption(), "Farben");
  EXPECT_EQ(p.Frame().CloseSymbol()->ToolTipText(), "Schlie\xC3\x9F" "en");
}

// Every caption the 3D view gives the slider shows whole beside the close
// symbol, at the program's own font, in both languages.
TEST_F(SliderTest, CaptionsFitBesideTheCloseSymbol) {
  // Clearing the override makes the captions measure at the font the panel really uses, not the
  // test face.
  forms::Font::SetFaceOverride("");
  for (const char* caption : {"Sonne", "Sun", "Lichtst\xC3\xA4rke", "Luminosity", "Linse", "Lens", "Ambient", "Ambience"}) {
    KVPanel& p = panel(nullptr, 70, 300);
    p.callId(D::SetCaption, {Variant(caption)});
    const forms::Label& label = *p.Frame().CaptionLabel(0);
    // Measures the caption with the label's own font selected into the panel's device context.
    const win32::HDC dc = win::GetDC(p.hWnd());
    gdi::SelectObject(dc, label.GetFont()->Handle());
    win32::SIZE text{};
    ASSERT_TRUE(gdi::GetTextExtentPoint32(dc, caption, &text));
    win::ReleaseDC(p.hWnd(), dc);
    const win32::RECT l = label.PixelRect(), x = p.Frame().CloseSymbol()->PixelRect();
    EXPECT_LE(text.cx, l.width()) << caption;
    EXPECT_LT(l.right, x.left) << caption << ": the close symbol lies beside the caption";
    // The close symbol stays inside the 3-pixel border, and no caption shrinks the panel below the
    // width it was placed at.
    EXPECT_LE(x.right, p.ScaleWidth() - 3) << caption;
    EXPECT_GE(p.ScaleWidth(), 70) << caption;
  }
}

TEST_F(SliderTest, BagRoundTripAndDefaults) {
  automation::PropertyBag stored;
  // Stored under lower-case names, the properties are still read into Value and Max.
  stored.WriteProperty("value", Variant(int32_t(90)));
  stored.WriteProperty("max", Variant(int32_t(360)));
  KVPanel& p = panel(&stored);
  EXPECT_EQ(p.getId(D::Value).toI4(), 90);
  EXPECT_EQ(p.getId(D::Max).toI4(), 360);
  EXPECT_EQ(p.ValueLabel()->Caption(), "90");
  EXPECT_EQ(knobTop(p), Nearest(215.0 / 360 * 270));
  const automation::PropertyBag saved = ext->SaveProperties();
  EXPECT_EQ(saved.ReadProperty("Value").toI4(), 90);
  EXPECT_EQ(saved.ReadProperty("Max").toI4(), 360);
  // Min is left at its default, so it is not written.
  EXPECT_FALSE(saved.contains("Min"));

  // A stored Max of 0 becomes 100 at the layout, through the property.
  unplace();
  automation::PropertyBag zero;
  // The bag holds 0 with a default of 100; the property reads back 100.
  zero.WriteProperty("Max", Variant(int32_t(0)), Variant(int32_t(100)));
  KVPanel& z = panel(&zero);
  EXPECT_EQ(z.getId(D::Max).toI4(), 100);
}

// ---------------------------------------------------------------- the frame

TEST_F(SliderTest, CloseSymbolRaisesItsEventAndDoesNotDrag) {
  KVPanel& p = panel();
  const win32::RECT x = p.Frame().CloseSymbol()->PixelRect();
  // The symbol is 14 wide and sits 3 pixels in from the right edge: 65 - 14 - 3 = 48.
  EXPECT_EQ(x.left, 65 - 14 - 3);
  click(ext->hWnd(), x.left + 5, x.top + 5);
  EXPECT_EQ(events, std::vector<std::string>({"OnSymbolClick"}));
}

TEST_F(SliderTest, CaptionDragMovesThePanelAndReportsScreenCoordinates) {
  KVPanel& p = panel();
  win32::RECT before;
  win::GetWindowRect(ext->hWnd(), &before);
  // Dragging the caption from (20, 8) to (60, 38) moves the panel by 40, 30; its place on the host
  // becomes (47, 37), and its size of 65 x 282 is kept.
  drag(ext->hWnd(), {20, 8}, {60, 38});
  win32::RECT after;
  win::GetWindowRect(ext->hWnd(), &after);
  EXPECT_EQ(after.left, before.left + 40);
  EXPECT_EQ(after.top, before.top + 30);
  EXPECT_EQ(ext->PixelRect(), (win32::RECT{47, 37, 112, 319}));  // the host sees the new place
  EXPECT_EQ(events, std::vector<std::string>({"OnMove:" + std::to_string(after.left) + "," + std::to_string(after.top)}));
  EXPECT_EQ(p.MousePointer(), forms::vbDefault);

  // Without moving it still reports, with the same place; the value label drags too.
  events.clear();
  const win32::RECT label = p.ValueLabel()->PixelRect();
  // A drag that ends where it started on the value label still raises OnMove, with the unchanged
  // place.
  drag(holder(p), {label.left + 20, label.top + 3}, {label.left + 20, label.top + 3});
  EXPECT_EQ(events, std::vector<std::string>({"OnMove:" + std::to_string(after.left) + "," + std::to_string(after.top)}));

  // Other buttons do not drag.
  events.clear();
  drag(ext->hWnd(), {20, 8}, {60, 38}, win::MouseButton::Right);
  EXPECT_TRUE(events.empty());
}

TEST_F(SliderTest, BackgroundStretchesBeyondItsNaturalSize) {
  struct {
    int w, h;
    win32::RECT box;
    bool stretch;
  } cases[] = {
      {155, 400, {0, 0, 155, 400}, false},
      {156, 400, {0, 0, 156, 400}, true},
      {100, 401, {0, 0, 155, 401}, true},
  };
  for (const auto& c : cases) {
    KVPanel& p = panel(nullptr, c.w, c.h);
    ASSERT_TRUE(p.Frame().Background()->Picture()) << c.w;
    EXPECT_EQ(p.Frame().Background()->PixelRect(), c.box) << c.w << "x" << c.h;
    EXPECT_EQ(p.Frame().Background()->Stretch(), c.stretch) << c.w << "x" << c.h;
    unplace();
  }
}

TEST_F(SliderTest, BevelSeparatorAndEngravedCaptionArePainted) {
  KVPanel& p = panel();
  const HWND h = ext->hWnd();
  // The bevel is white on the top and left and grey on the bottom and right; the caption separator
  // is a grey row 20 over a white row 21.
  EXPECT_EQ(pixel(h, 30, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixel(h, 0, 100), RGB(255, 255, 255));
  EXPECT_EQ(pixel(h, 30, 281), RGB(128, 128, 128));
  EXPECT_EQ(pixel(h, 64, 100), RGB(128, 128, 128));
  EXPECT_EQ(pixel(h, 30, 20), RGB(128, 128, 128));
  EXPECT_EQ(pixel(h, 30, 21), RGB(255, 255, 255));
  // The test face at 9 points is 12 high with a 9-pixel ascent: the black
  // caption's first glyph covers (3, 3); its white copy shows at (8, 12).
  EXPECT_EQ(pixel(h, 3, 3), RGB(0, 0, 0));
  EXPECT_EQ(pixel(h, 8, 12), RGB(255, 255, 255));
  (void)p;
}

TEST_F(SliderTest, NoWorkingFileIsWrittenForTheBackground) {
  namespace stdfs = std::filesystem;
  // With no application path set, the panel must still write no KEVOR_ZM.WMF into the working
  // folder.
  Mod_Global::AppPath.clear();
  panel();
  EXPECT_FALSE(stdfs::exists(stdfs::current_path() / "KEVOR_ZM.WMF"));
}

// A panel with a list, as the list panels build it; `anyButton` as the
// texture catalogue panel drags.
class ListPanelLike final : public forms::UserControl {
 public:
  explicit ListPanelLike(bool anyButton) : frame(*this, Spec(anyButton)) {}
  static PanelFrameSpec Spec(bool anyButton) {
    PanelFrameSpec s;
    s.captionGerman = "R\xC3\xA4ume";
    s.captionEnglish = "Rooms";
    s.listTipGerman = "Doppelklicken, um in einen Raum zu wechseln";
    s.listTipEnglish = "Double click to jump to this position";
    s.anyButtonDrags = anyButton;
    return s;
  }
  const automation::TypeInfo& typeInfo() const override {
    static automation::TypeInfo t("ListPanelLike");
    return t;
  }
  PanelFrame frame;
  std::shared_ptr<forms::PictureBox> FL;

 protected:
  // The list is added at (3, 28); SetList then hands it to the frame, which sizes it and sets its
  // tooltip in the current language.
  void Design() override {
    frame.Build();
    FL = std::make_shared<forms::PictureBox>();
    Add(FL, "FL");
    FL->Move(3, 28.0, 100, 100);
    frame.SetList(FL);
  }
  // The background loads once at initialisation, and the frame lays itself out again on every
  // resize.
  void Initialize() override { frame.LoadBackground(); }
  void Resize() override { frame.Layout(); }
};

TEST_F(SliderTest, ListPanelsPlaceTheirListAndSwitchItsTooltip) {
  auto panelLike = std::make_shared<ListPanelLike>(false);
  place(panelLike, 7, 7, 180, 250);
  // The list fills the 180 x 250 panel below the caption, with 3-pixel margins left, right and
  // below.
  EXPECT_EQ(panelLike->FL->PixelRect(), (win32::RECT{3, 28, 177, 247}));
  EXPECT_EQ(panelLike->FL->ToolTipText(), "Doppelklicken, um in einen Raum zu wechseln");
  panelLike->frame.SetLanguage(1);
  EXPECT_EQ(panelLike->FL->ToolTipText(), "Double click to jump to this position");
  EXPECT_EQ(panelLike->frame.Caption(), "Rooms");
}

TEST_F(SliderTest, OnlyTheTexturePanelDragsWithOtherButtons) {
  for (bool anyButton : {false, true}) {
    auto panelLike = std::make_shared<ListPanelLike>(anyButton);
    place(panelLike, 7, 7, 180, 250);
    int moves = 0;
    panelLike->frame.Moved.connectForSourceLife([&](int32_t, int32_t) { ++moves; });
    // Right-button drags on the caption and on the background below the list move the panel only
    // when any button drags.
    drag(ext->hWnd(), {20, 8}, {30, 18}, win::MouseButton::Right);  // caption
    EXPECT_EQ(moves, anyButton ? 1 : 0);
    drag(ext->hWnd(), {20, 248}, {30, 245}, win::MouseButton::Right);  // background, below the list
    EXPECT_EQ(moves, anyButton ? 2 : 0);
    unplace();
  }
}

}  // namespace
}  // namespace kevor::widgets::test
