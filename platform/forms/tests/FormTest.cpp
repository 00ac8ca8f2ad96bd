/*
 * Tests form behaviour: modal Show of a dialog, with answers injected by a ScriptedResponder when
 * its window appears; frame and title sizes; centring; QueryUnload; key preview; popup menus. Ask
 * builds its buttons in Design on each load. A Yes click hides the form and keeps it loaded, so
 * Tag stays readable, while an OK click unloads it. A modal form that no scripted step answers is
 * recorded in the fixture's `unexpected` list and its loop is abandoned.
 */
#include "FormsFixture.h"

namespace formstest {
namespace {

// A dialog in the manner of the library's message box: fixed frame, no title
// bar, answer kept in Tag.
class Ask : public Form {
 public:
  std::shared_ptr<CommandButton> yes, ok;
  int loads = 0;

  // Frame settings are made before loading. Move is in twips: 200×100 pixels.
  Ask() {
    SetBorderStyle(vbFixedDialog);
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetScaleMode(vbPixels);
    Move(0, 0, 200 * 15, 100 * 15);
  }

 protected:
  // This runs on every Load, as `loads` counts, and resets Tag to "0", so the answer starts from
  // the design each time.
  void Design() override {
    ++loads;
    SetTag("0");
    yes = Add<CommandButton>("Command3");
    yes->SetPixelRect(RECT{10, 10, 60, 30});
    yes->Click.connectForSourceLife([this] {
      SetTag("6");
      Hide();
    });
    ok = Add<CommandButton>("Command1");
    ok->SetPixelRect(RECT{70, 10, 120, 30});
    ok->Click.connectForSourceLife([this] { Unload(); });
  }
};

class FormTest : public FormsTest {
 protected:
  // The centre of the button comes from its size, because the point is in the button's own client
  // coordinates before conversion to screen coordinates.
  static void clickButton(Control& b) {
    // Input for the modal loop to run; no pumping here.
    const RECT r = b.PixelRect();
    POINT p{r.width() / 2, r.height() / 2};
    win::ClientToScreen(b.hWnd(), &p);
    win::InjectMouseButton(win::MouseButton::Left, true, p);
    win::InjectMouseButton(win::MouseButton::Left, false, p);
  }
};

TEST_F(FormTest, ModalShowEndsWhenAButtonHidesTheForm) {
  auto dlg = LoadForm<Ask>();
  win::ScriptedResponder responder;
  responder.install();
  // The first callback runs once a window passes the second, which accepts only this dialog's
  // window.
  responder.expectWindow([&](HWND h) { clickButton(*dlg->yes); },
                         [&](HWND h) { return h == dlg->hWnd(); });
  // A modal Show returns once the Yes handler hides the form. By then the scripted step has been
  // used, so `pending` is 0.
  dlg->Show(1);
  EXPECT_EQ(responder.pending(), 0u);
  EXPECT_EQ(dlg->Tag(), "6");
  EXPECT_TRUE(dlg->IsLoaded());
  EXPECT_FALSE(dlg->Visible());
  EXPECT_TRUE(win::IsWindowEnabled(host->hWnd())) << "other windows are enabled again";
  dlg->Unload();
}

TEST_F(FormTest, ScriptedStepAnswersAFormOfTheExpectedClassOnly) {
  class Other : public Form {};
  auto dlg = LoadForm<Ask>();
  win::ScriptedResponder responder;
  responder.install();
  ExpectForm<Ask>(responder, [&](Ask& a) { clickButton(*a.yes); });
  dlg->Show(1);
  EXPECT_EQ(dlg->Tag(), "6");
  // An Ask form is shown while the step expects Other, so the step stays pending and the form is
  // reported as unexpected.
  ExpectForm<Other>(responder, [](Other&) { ADD_FAILURE() << "answered the wrong form"; });
  dlg->Show(1);
  EXPECT_EQ(unexpected.size(), 1u) << "another form is reported and its loop abandoned";
  EXPECT_EQ(responder.pending(), 1u);
  unexpected.clear();
  dlg->Unload();
}

TEST_F(FormTest, UnloadFromAButtonEndsTheModalShowAndDestroysAfterTheClick) {
  auto dlg = LoadForm<Ask>();
  const HWND okWindow = dlg->ok->hWnd();
  bool aliveDuringClick = false;
  // This is connected after Design's handler, so it runs after Unload has been called. The
  // button's window still existing at that point shows that destruction waits until the click is
  // over.
  dlg->ok->Click.connectForSourceLife([&] { aliveDuringClick = win::IsWindow(okWindow) != 0; });
  win::ScriptedResponder responder;
  responder.install();
  responder.expectWindow([&](HWND) { clickButton(*dlg->ok); });
  dlg->Show(1);
  EXPECT_FALSE(dlg->IsLoaded());
  // After unloading, Tag reads as the design's "0", not any answer.
  EXPECT_EQ(dlg->Tag(), "0") << "the answer of an unloaded dialog reads as its design";
  EXPECT_TRUE(aliveDuringClick);
  EXPECT_FALSE(win::IsWindow(okWindow));

  // Loading again starts from the design.
  dlg->Load();
  EXPECT_EQ(dlg->loads, 2);
  // Reloading builds the buttons again, with new windows.
  EXPECT_NE(dlg->ok->hWnd(), okWindow);
  dlg->Unload();
}

TEST_F(FormTest, AnUnexpectedModalFormIsReportedAndAbandoned) {
  auto dlg = LoadForm<Ask>();
  // With no responder installed, this modal Show is reported and abandoned. The form stays shown,
  // so the second Show throws.
  dlg->Show(1);
  ASSERT_EQ(unexpected.size(), 1u);
  unexpected.clear();
  EXPECT_THROW(dlg->Show(1), automation::Error) << "already shown";
  unexpected.clear();
  dlg->Unload();
}

TEST_F(FormTest, OuterSizeIncludesFrameAndTitleBar) {
  auto dlg = LoadForm<Ask>();
  EXPECT_FALSE(dlg->HasTitleBar());
  dlg->SetScaleMode(vbTwips);
  // A fixed dialog frame of 3 pixels on each side adds 2×3×15 twips.
  EXPECT_EQ(dlg->Width() - dlg->ScaleWidth(), 2 * 3 * 15) << "a fixed dialog frame of 3 pixels";
  EXPECT_EQ(dlg->Height() - dlg->ScaleHeight(), 2 * 3 * 15);
  dlg->Unload();

  auto titled = std::make_shared<Ask>();
  titled->SetCaption("Title");
  titled->Load();
  EXPECT_TRUE(titled->HasTitleBar());
  titled->SetScaleMode(vbTwips);
  // The outer height adds the two 3-pixel frame edges (6) plus the caption height.
  EXPECT_EQ(titled->Height() - titled->ScaleHeight(), (6 + win::GetSystemMetrics(win::SM_CYCAPTION)) * 15);
  titled->CenterOnScreen();
  EXPECT_EQ(titled->Left(), (ScreenWidth() - titled->Width()) / 2);
  EXPECT_EQ(titled->Top(), (ScreenHeight() - titled->Height()) / 2);
  titled->Unload();
}

TEST_F(FormTest, QueryUnloadCanCancelAndTellsTheReason) {
  std::vector<int16_t> modes;
  int16_t refuse = -1;
  // A nonzero cancel refuses the unload. WM_CLOSE reports vbFormControlMenu, and each Unload call
  // reports vbFormCode.
  host->QueryUnload.connectForSourceLife([&](int16_t& cancel, int16_t mode) {
    modes.push_back(mode);
    cancel = refuse;
  });
  win::SendMessage(host->hWnd(), win::WM_CLOSE, 0, 0);
  EXPECT_TRUE(host->IsLoaded());
  EXPECT_FALSE(host->Unload());
  refuse = 0;
  EXPECT_TRUE(host->Unload());
  EXPECT_EQ(modes, (std::vector<int16_t>{vbFormControlMenu, vbFormCode, vbFormCode}));
}

TEST_F(FormTest, KeyPreviewLetsTheFormSeeAndCancelKeysFirst) {
  auto text = host->Add<TextBox>("Text1");
  text->SetFocus();
  host->SetKeyPreview(true);
  std::string seen;
  // The form sees both characters first. Setting 'x' to 0 keeps it out of the text box, which ends
  // up with "a".
  host->KeyPress.connectForSourceLife([&](int16_t& ch) {
    seen += static_cast<char>(ch);
    if (ch == 'x') ch = 0;
  });
  win::InjectChar(U'a');
  win::InjectChar(U'x');
  win::DoEvents();
  EXPECT_EQ(seen, "ax");
  EXPECT_EQ(text->Text(), "a");
}

TEST_F(FormTest, PopupMenuRaisesTheChosenItemsClick) {
  Menu menu;
  int copies = 0;
  menu.Add("&Copy").Click.connectForSourceLife([&] { ++copies; });
  menu.Add("-");
  menu.Add("Paste").SetEnabled(false);
  win::ScriptedResponder responder;
  responder.install();
  // The step picks the item by its shown text, without the '&'.
  responder.expectMenuText("Copy");
  host->PopupMenu(menu, 10.0, 10.0);
  EXPECT_EQ(copies, 1);
  // Answering with 0 dismisses the menu, as the unchanged count confirms.
  responder.expectMenu(0);
  host->PopupMenu(menu);
  EXPECT_EQ(copies, 1) << "dismissed";
}

}  // namespace
}  // namespace formstest
