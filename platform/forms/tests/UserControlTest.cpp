/*
 * Tests a user control hosted through an extender: Probe records each lifecycle hook in one shared
 * trace, and the tests compare that trace with the order they expect. Probe is registered under
 * "Test.Probe", so PlaceUserControl can create it by that name. The tests cover property bags, how
 * extender and control members are merged, event arguments passed back by reference, ambient and
 * constituent fonts, control arrays, borders, focus, caption drags and custom pointers.
 */
#include "FormsFixture.h"
#include "platform/automation/ClassRegistry.h"

namespace formstest {
namespace {

// A function-local static, so every Probe and every test writes to the same log; the fixture's
// SetUp empties it.
std::vector<std::string>& Trace() {
  static std::vector<std::string> t;
  return t;
}

// A user control that records its life and raises an event whose argument
// the host may change.
class Probe : public UserControl {
 public:
  // "new" is also the default in ReadProperties and WriteProperties; keep the three in step, or
  // saving an unchanged caption would write it.
  std::string caption = "new";
  std::shared_ptr<PictureBox> inner;

  const automation::TypeInfo& typeInfo() const override {
    // Built once, on the first call, by the immediately invoked lambda, and shared by all Probe
    // instances.
    static automation::TypeInfo info = [] {
      automation::TypeInfo t("Probe", "Test.Probe");
      automation::Members<Probe>(t)
          .prop(0x68030000, "Caption", [](Probe& p, automation::Args&) { return Variant(p.caption); },
                [](Probe& p, automation::Args&, const Variant& v) {
                  p.caption = v.toString();
                  // This is what puts "Caption" into ChangedProperties; a freshly placed control
                  // is expected to report no changes, so initialisation must not set the caption
                  // through here.
                  p.PropertyChanged("Caption");
                })
          .method(0x60030001, "Ask", [](Probe& p, automation::Args& a) {
            // Raises OnAsk with the caller's text and a Cancel of 0, copies the handler's possibly
            // edited text back into the caller's first argument, and returns Cancel.
            auto back = p.raiseEvent(1, {Variant(a.str(0)), Variant(int16_t(0))});
            a.set(0, back[0]);
            return back[1];
          })
          .event(1, "OnAsk", {"Text", "Cancel"});
      return t;
    }();
    return info;
  }

 protected:
  void Design() override {
    Trace().push_back("Design");
    // The constituent picture box used by the font, focus, drag and pointer tests.
    inner = Add<PictureBox>("Inner");
  }
  void Initialize() override { Trace().push_back("Initialize"); }
  void InitProperties() override { Trace().push_back("InitProperties"); }
  void ReadProperties(const automation::PropertyBag& bag) override {
    Trace().push_back("ReadProperties");
    // Falls back to "new" when the bag has no Caption; the lifecycle test writes "caption" in
    // lower case and still expects "saved".
    caption = bag.ReadProperty("Caption", Variant("new")).toString();
  }
  void WriteProperties(automation::PropertyBag& bag) override {
    bag.WriteProperty("Caption", Variant(caption), Variant("new"));
  }
  void Resize() override { Trace().push_back("Resize"); }
  void Show() override { Trace().push_back("Show"); }
  void Hide() override { Trace().push_back("Hide"); }
  void Terminate() override { Trace().push_back("Terminate"); }
};

// A namespace-scope object, so the factory is registered before any test runs.
automation::AutoRegister g_probe{"Test.Probe", "", [] { return std::make_shared<Probe>(); }};

class UserControlTest : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    // Runs after the base SetUp so no earlier entries reach a test's expected sequence.
    Trace().clear();
  }
};

TEST_F(UserControlTest, LifecycleRunsInOrderForNewAndSavedControls) {
  auto ext = PlaceUserControl(*host, "Test.Probe", "P1", 10, 10, 50, 20);
  ASSERT_NE(ext, nullptr);
  // A control placed without a bag gets InitProperties, then a Resize and a Show.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Design", "Initialize", "InitProperties", "Resize", "Show"}));
  EXPECT_TRUE(static_cast<Probe&>(*ext->Object()).ChangedProperties().empty());

  Trace().clear();
  ext->SetVisible(false);
  ext->SetVisible(true);
  ext->Move(10, 10, 60, 20);
  host->Remove(*ext);
  // Remove is expected to hide the control before Terminate.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Hide", "Show", "Resize", "Hide", "Terminate"}));

  Trace().clear();
  automation::PropertyBag bag;
  bag.WriteProperty("caption", Variant("saved"));
  auto saved = PlaceUserControl(*host, "Test.Probe", "P2", 0, 0, 10, 10, &bag);
  // With a bag, ReadProperties takes the place of InitProperties.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Design", "Initialize", "ReadProperties", "Resize", "Show"}));
  EXPECT_EQ(saved->get("Caption"), Variant("saved"));
  // Only Caption is saved, because "saved" differs from the default "new".
  EXPECT_EQ(saved->SaveProperties().keys(), (std::vector<std::string>{"Caption"}));
}

TEST_F(UserControlTest, ExtenderAddsContainerMembersAndPassesTheRestOn) {
  auto twipsHost = LoadForm<Form>();
  twipsHost->SetBorderStyle(vbBSNone);
  auto ext = PlaceUserControl(*twipsHost, "Test.Probe", "P", 150, 300, 750, 450);
  // At 15 twips per pixel, 150 and 300 become 10 and 20, and the far edges (150+750, 300+450)
  // become 60 and 50.
  EXPECT_EQ(ext->PixelRect(), (RECT{10, 20, 60, 50})) << "twips of the host, 15 per pixel";
  EXPECT_EQ(ext->getId(kDispExtWidth).toR8(), 750.0);

  // 0x68030000 is Probe's Caption id, so the extender passes the call on; the read by "CAPTION" is
  // expected to ignore case.
  ext->putId(0x68030000, Variant("by id"));
  EXPECT_EQ(ext->get("CAPTION"), Variant("by id"));
  EXPECT_EQ(static_cast<Probe&>(*ext->Object()).ChangedProperties(), (std::vector<std::string>{"Caption"}));
  // Probe declares no Tag, so the extender is expected to keep this value itself.
  ext->put("Tag", Variant("COLOR|255"));
  EXPECT_EQ(ext->get("Tag"), Variant("COLOR|255"));
  // The size is in the host's twips: 300 and 150 become 20 and 10 pixels.
  ext->callId(kDispExtMove, {Variant(0.0), Variant(0.0), Variant(300.0), Variant(150.0)});
  EXPECT_EQ(ext->PixelRect(), (RECT{0, 0, 20, 10}));
  // The extender and the control share one window, whose client area is the extender's size.
  EXPECT_EQ(ext->Object()->hWnd(), ext->hWnd());
  RECT rc;
  win::GetClientRect(ext->hWnd(), &rc);
  EXPECT_EQ(rc, (RECT{0, 0, 20, 10}));
  // A name known to neither the extender nor Probe throws.
  EXPECT_THROW(ext->get("NoSuchMember"), automation::Error);
  twipsHost->Unload();
}

TEST_F(UserControlTest, EventArgumentsComeBackByReference) {
  auto ext = PlaceUserControl(*host, "Test.Probe", "P", 0, 0, 10, 10);
  // The handler edits the event arguments in place; -1 in Cancel comes back as Ask's result.
  ext->Object()->advise([](int n, std::vector<Variant>& args) {
    ASSERT_EQ(n, 1);
    args[0] = Variant(args[0].toString() + "!");
    args[1] = Variant(int16_t(-1));
  });
  // The caller passes only Text, because Ask builds the Cancel argument itself.
  std::vector<Variant> args{Variant("hi")};
  const Variant cancel = ext->callRef("Ask", args);
  EXPECT_EQ(cancel, Variant(int16_t(-1)));
  EXPECT_EQ(args[0], Variant("hi!"));
}

TEST_F(UserControlTest, ConstituentsTakeTheControlsFontAndAmbientIsTheHosts) {
  // Ambient reports the host's font and the host's name for the control; constituents take the
  // control's own surface font.
  host->SetFont(Font::Create("Arial", 9, true));
  auto ext = PlaceUserControl(*host, "Test.Probe", "P", 0, 0, 10, 10);
  auto& probe = static_cast<Probe&>(*ext->Object());
  EXPECT_EQ(probe.Ambient().Font->Name(), "Arial");
  EXPECT_TRUE(probe.Ambient().Font->Bold());
  EXPECT_EQ(probe.Ambient().DisplayName, "P");
  EXPECT_EQ(probe.inner->GetFont()->Name(), probe.Surface().Font()->Name());
  EXPECT_EQ(probe.inner->ParentForm(), host.get());
}

TEST_F(UserControlTest, ControlArrayOfUserControlsCopiesTheSavedDesign) {
  // The array is named "BN", while the later lookup uses "bn", so FindControl is expected to
  // ignore case.
  ControlArray<Extender> tiles(*host, "BN");
  automation::PropertyBag bag;
  bag.WriteProperty("Caption", Variant("template"));
  // Element 0 carries the bag, and Load copies that saved design into each new element.
  tiles.Add(0, std::make_shared<Extender>(std::make_shared<Probe>(), &bag));
  auto second = tiles.Load(3);
  EXPECT_EQ(second->get("Caption"), Variant("template"));
  EXPECT_FALSE(second->Visible()) << "loaded elements start hidden";
  EXPECT_EQ(second->Index(), 3);
  EXPECT_EQ(host->FindControl("bn", 3), second.get());
  EXPECT_THROW(tiles.Load(3), automation::Error);
  tiles.Unload(3);
  EXPECT_FALSE(tiles.Exists(3));
  EXPECT_EQ(host->FindControl("BN", 3), nullptr);
}

}  // namespace
}  // namespace formstest

namespace formstest {
namespace {

TEST_F(UserControlTest, BorderToggleChangesTheInnerSizeAndResizes) {
  auto ext = PlaceUserControl(*host, "Test.Probe", "P", 0, 0, 40, 30);
  auto& probe = static_cast<Probe&>(*ext->Object());
  Trace().clear();
  probe.SetBorderStyle(1);
  // The control is 40 pixels wide; a one-pixel border on each side leaves 38, which is 570 twips.
  EXPECT_EQ(probe.ScaleWidth(), 38 * 15) << "a one-pixel border on each side, in the control's twips";
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Resize"}));
  probe.SetBorderStyle(0);
  // Without the border, the full 30 pixels, 450 twips, come back.
  EXPECT_EQ(probe.ScaleHeight(), 30 * 15);
}

// The host hears of the focus entering and leaving the control as a whole,
// whichever of its windows holds it; moves inside the control stay silent.
TEST_F(UserControlTest, HostFocusEventsFollowTheFocusAcrossTheControlsEdge) {
  auto ext = PlaceUserControl(*host, "Test.Probe", "P", 0, 0, 80, 60);
  auto& probe = static_cast<Probe&>(*ext->Object());
  probe.inner->SetPixelRect(RECT{0, 0, 40, 30});
  auto outside = host->Add<PictureBox>("Outside");
  outside->Move(100, 0, 20, 20);
  std::vector<std::string> heard;
  ext->GotFocus.connectForSourceLife([&] { heard.push_back("got"); });
  // Records the focus at the moment the event is raised, so the expected text shows where the
  // focus went.
  ext->LostFocus.connectForSourceLife([&] { heard.push_back("lost:" + std::to_string(win::GetFocus())); });

  ASSERT_TRUE(probe.inner->SetFocus());
  EXPECT_EQ(heard, (std::vector<std::string>{"got"}));
  // The control's own window, like its constituents, counts as inside, so no event is raised.
  win::SetFocus(probe.hWnd());
  EXPECT_EQ(heard.size(), 1u) << "from a constituent to the control's own window";
  probe.inner->SetFocus();
  outside->SetFocus();
  EXPECT_EQ(heard, (std::vector<std::string>{"got", "lost:" + std::to_string(outside->hWnd())}))
      << "raised once, with the focus already where it went";
  // Puts the focus outside and back inside so that hiding has a focused control to take it from;
  // the "got" this raises is cleared.
  outside->SetFocus();
  probe.inner->SetFocus();
  heard.clear();
  ext->SetVisible(false);
  // Hiding leaves no window with the focus, so 0 is recorded.
  EXPECT_EQ(heard, (std::vector<std::string>{"lost:0"})) << "hiding the control takes the focus away";
}

// The window system's caption drag moves the window itself; the host reads
// the new place from the control afterwards.
TEST_F(UserControlTest, CaptionDragLeavesTheControlWhereTheWindowWent) {
  auto ext = PlaceUserControl(*host, "Test.Probe", "P", 10, 10, 80, 60);
  auto& probe = static_cast<Probe&>(*ext->Object());
  probe.inner->SetPixelRect(RECT{0, 0, 40, 30});
  auto box = host->Add<PictureBox>("Box");
  box->Move(150, 20, 30, 30);
  struct Case {
    Control& control;
    PictureBox& handle;  // pressed to start the drag
  };
  // The user control is dragged by its constituent, and a plain picture box by itself, so both
  // must end up where their windows went.
  for (const Case& c : {Case{*ext, *probe.inner}, Case{*box, *box}}) {
    SCOPED_TRACE(c.control.Name());
    const HWND dragged = c.control.hWnd();
    auto drag = c.handle.MouseDown.connect([&](int16_t&, int16_t&, float&, float&) {
      POINT p{};
      win::GetCursorPos(&p);
      // Capture is released before the caption hit is sent, so the window system can run its own
      // move loop.
      win::ReleaseCapture();
      win::SendMessage(dragged, win::WM_NCLBUTTONDOWN, win::HTCAPTION, MAKELPARAM(p.x, p.y));
    });
    const double left = c.control.Left(), top = c.control.Top(), width = c.control.Width();
    const POINT start = screenOf(c.handle.hWnd(), 5, 5);
    win::InjectMouseMove(start);
    win::InjectMouseButton(win::MouseButton::Left, true, start);
    win::InjectMouseMove(POINT{start.x + 10, start.y + 4});
    // A net offset of 20 by 15 pixels, which the checks below expect to show up unchanged in Left
    // and Top.
    win::InjectMouseMove(POINT{start.x + 20, start.y + 15});
    win::InjectMouseButton(win::MouseButton::Left, false, POINT{start.x + 20, start.y + 15});
    // Lets the queued drag messages run before the position is read.
    win::DoEvents();
    drag.disconnect();
    EXPECT_EQ(c.control.Left(), left + 20);
    EXPECT_EQ(c.control.Top(), top + 15);
    EXPECT_EQ(c.control.Width(), width);
    // Moving only the left edge must start from the dragged place; the window's left should then
    // meet the host's client origin.
    c.control.Move(0, 0.0);
    RECT r{};
    win::GetWindowRect(dragged, &r);
    EXPECT_EQ(r.left, screenOf(host->hWnd(), 0, 0).x) << "the control moves its window from the new place";
  }
}

// Pointer 99 shows the control's mouse icon with its hot spot; a change made
// while the control holds the mouse (no move asks for the pointer then)
// shows at once, and one made elsewhere waits for the pointer to come.
TEST_F(UserControlTest, CustomPointerShowsTheMouseIconAndItsChanges) {
  auto ext = PlaceUserControl(*host, "Test.Probe", "P", 0, 0, 80, 60);
  auto& probe = static_cast<Probe&>(*ext->Object());
  auto cursorPicture = [](POINT hotSpot) {
    pictures::IconSet set;
    set.cursor = true;
    set.images.push_back(pictures::IconImage{pictures::Image(16, 16, pictures::Argb(0, 0, 0)), 32, hotSpot});
    return pictures::Picture::FromIcon(set);
  };
  auto shownHotSpot = [] {
    const auto* image = win::GetCursorImage(win::GetShownCursor());
    // Returns (-1, -1) when the shown cursor has no image.
    return image ? image->hotSpot : POINT{-1, -1};
  };
  probe.SetMouseIcon(cursorPicture(POINT{3, 4}));
  probe.SetMousePointer(vbCustom);
  move(probe.hWnd(), 60, 50);  // over the control, beside its picture box
  EXPECT_EQ(shownHotSpot(), (POINT{3, 4}));

  // The press captures the mouse, so no move will ask for the pointer, and the new icon must show
  // at once.
  press(probe.hWnd(), 60, 50);
  probe.SetMouseIcon(cursorPicture(POINT{7, 8}));
  EXPECT_EQ(shownHotSpot(), (POINT{7, 8})) << "captured: shown at once";
  probe.SetMousePointer(vbSizePointer);
  // A stock pointer also shows at once while the mouse is captured.
  EXPECT_EQ(win::GetStockCursorId(win::GetShownCursor()), win::IDC_SIZEALL);
  release(probe.hWnd(), 60, 50);

  move(host->hWnd(), 150, 100);  // off the control
  const win32::HCURSOR outside = win::GetShownCursor();
  probe.SetMousePointer(vbCustom);
  // With the pointer off the control, the change waits; the move onto the control at the next step
  // shows the new hot spot.
  EXPECT_EQ(win::GetShownCursor(), outside);
  move(probe.hWnd(), 61, 50);
  EXPECT_EQ(shownHotSpot(), (POINT{7, 8}));
}

}  // namespace
}  // namespace formstest
