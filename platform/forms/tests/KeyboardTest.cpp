// Focus and keyboard navigation with input delivered as a person's:
// tooltips and pop-up menus never take the focus, Tab order, default and
// cancel buttons, the first field of a shown dialog.
#include <functional>

#include "FormsFixture.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Paint.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/ToolTips.h"
#include "platform/present/Backend.h"
#include "platform/present/Headless.h"

namespace formstest {
namespace {

using Log = std::vector<std::string>;

// Menus and modal forms run for real; the test queues the person's input.
class KeyboardTest : public FormsTest {
 protected:
  // The headless live backend starts after the base setup and stops before the base teardown, the
  // reverse order, so menus and modal loops have it while they run.
  void SetUp() override {
    FormsTest::SetUp();
    present::StartBackend(present::BackendKind::HeadlessLive);
  }
  void TearDown() override {
    present::StopBackend();
    FormsTest::TearDown();
  }
  // A key as a keyboard sends it: down, its character where it has one, up.
  static void key(int vk, bool shift = false) {
    // Shift is held around the whole key, so the control sees it during the keydown and the keyup.
    if (shift) win::InjectKey(win::VK_SHIFT, true);
    win::InjectKey(vk, true);
    // Only Tab, Return and Escape get a character between down and up. Letters must go through
    // type or alt.
    if (vk == win::VK_TAB) win::InjectChar(U'\t');
    if (vk == win::VK_RETURN) win::InjectChar(U'\r');
    if (vk == win::VK_ESCAPE) win::InjectChar(27);
    win::InjectKey(vk, false);
    if (shift) win::InjectKey(win::VK_SHIFT, false);
  }
  static void type(std::string_view s) { present::TypeText(s); }
  // Alt with a letter, as a keyboard sends it (the letter's character too).
  static void alt(char letter) {
    win::InjectKey(win::VK_MENU, true);
    win::InjectKey(letter, true);
    // Setting bit 0x20 makes an upper-case ASCII letter lower case, e.g. 'M' (77) becomes 'm'
    // (109). A digit such as '2' already has that bit and stays as it is.
    win::InjectChar(static_cast<char32_t>(letter | 0x20));
    win::InjectKey(letter, false);
    win::InjectKey(win::VK_MENU, false);
  }
  // Another window takes the focus.
  void text2Focus() {
    // The other text box is made on the first call and reused after that.
    if (!other) {
      other = host->Add<TextBox>("Other");
      other->SetPixelRect(RECT{10, 150, 60, 170});
    }
    other->SetFocus();
    win::DoEvents();
  }
  std::shared_ptr<TextBox> other;
  // A text box 140 by 20 pixels at x 10 with its top at the given row.
  std::shared_ptr<TextBox> field(const char* name, int top) {
    auto t = host->Add<TextBox>(name);
    t->SetPixelRect(RECT{10, top, 150, top + 20});
    return t;
  }
};

TEST_F(KeyboardTest, TooltipsAndPopupMenusLeaveTheFocusWhereItWas) {
  auto text1 = field("Text1", 10);
  auto text2 = field("Text2", 40);
  text1->SetToolTipText("Your name");
  click(text1->hWnd(), 5, 5);
  ASSERT_EQ(win::GetFocus(), text1->hWnd());

  // Leaving and coming back, then waiting 700 ms, shows the tooltip for text1.
  move(host->hWnd(), 250, 180);
  move(text1->hWnd(), 20, 5);
  win::AdvanceTime(std::chrono::milliseconds(700));
  ASSERT_EQ(ShownToolTip(), "Your name");
  EXPECT_EQ(win::GetActiveWindow(), host->hWnd());
  RECT tip;
  win::GetWindowRect(ToolTipWindow(), &tip);
  // The press and release land two pixels inside the tooltip's screen rectangle.
  win::InjectMouseButton(win::MouseButton::Left, true, POINT{tip.left + 2, tip.top + 2});
  win::InjectMouseButton(win::MouseButton::Left, false, POINT{tip.left + 2, tip.top + 2});
  win::DoEvents();
  EXPECT_EQ(win::GetActiveWindow(), host->hWnd()) << "a click on the tooltip does not activate it";
  type("a");
  win::DoEvents();
  EXPECT_EQ(text1->Text(), "a");

  Menu menu;
  int chosen = 0;
  menu.Add("One").Click.connectForSourceLife([&] { chosen = 1; });
  menu.Add("Two").Click.connectForSourceLife([&] { chosen = 2; });
  const POINT at = screenOf(host->hWnd(), 200, 100);
  // Closed by a click outside it.
  win::InjectMouseButton(win::MouseButton::Left, true, screenOf(host->hWnd(), 5, 150));
  win::InjectMouseButton(win::MouseButton::Left, false, screenOf(host->hWnd(), 5, 150));
  EXPECT_EQ(menu.Popup(host->hWnd(), at), nullptr);
  // Chosen with the keyboard.
  key(win::VK_DOWN);
  key(win::VK_DOWN);
  key(win::VK_RETURN);
  menu.Popup(host->hWnd(), at);
  win::DoEvents();
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(win::GetActiveWindow(), host->hWnd());
  EXPECT_EQ(win::GetFocus(), text1->hWnd());
  type("b");
  win::DoEvents();
  EXPECT_EQ(text1->Text(), "ab") << "the menu's Enter reached no text box";

  // Keys that reach no window: a click on the form's background gives the
  // focus back to the control that had it.
  win::SetFocus(0);
  click(host->hWnd(), 250, 180);
  EXPECT_EQ(win::GetFocus(), text1->hWnd());
  EXPECT_EQ(text2->Text(), "");
}

TEST_F(KeyboardTest, TabVisitsTheStopsInTabOrderAndSkipsWhatCannotTakeTheFocus) {
  auto a = field("A", 10);
  auto label = host->Add<Label>("Label1");
  auto b = field("B", 40);
  auto frame = host->Add<Frame>("Frame1");
  frame->SetPixelRect(RECT{160, 10, 290, 120});
  auto c = frame->Add<TextBox>("C");
  c->SetPixelRect(RECT{10, 20, 100, 40});
  auto o1 = frame->Add<OptionButton>("Option1");
  o1->SetPixelRect(RECT{10, 50, 100, 70});
  auto o2 = frame->Add(std::make_shared<OptionButton>(), "Option1", 1);
  o2->SetPixelRect(RECT{10, 80, 100, 100});
  o2->SetValue(true);
  auto hidden = field("Hidden", 70);
  hidden->SetVisible(false);
  auto disabled = field("Disabled", 100);
  disabled->SetEnabled(false);
  auto ok = host->Add<CommandButton>("OK");
  ok->SetPixelRect(RECT{10, 150, 80, 175});
  auto notStop = field("NoStop", 125);
  notStop->SetTabStop(false);
  // A negative TabIndex puts B before every other stop.
  b->SetTabIndex(-1);  // first

  Log visited;
  // Maps the focused window to its control's name, or "?" when it is not a control.
  const auto name = [](HWND h) {
    Control* c = Control::FromHwnd(h);
    return c ? c->Name() : std::string("?");
  };
  // From A, Tab visits C, the chosen option button, OK, B, A and C. The label, the hidden and
  // disabled boxes, NoStop and the unchosen option button are skipped.
  a->SetFocus();
  for (int i = 0; i < 6; ++i) {
    key(win::VK_TAB);
    win::DoEvents();
    visited.push_back(name(win::GetFocus()));
  }
  EXPECT_EQ(visited, (Log{"C", "Option1", "OK", "B", "A", "C"}))
      << "by TabIndex, then placement; only the chosen option button";
  visited.clear();
  for (int i = 0; i < 2; ++i) {
    // Shift+Tab walks the same order backwards, from C to A to B.
    key(win::VK_TAB, true);
    win::DoEvents();
    visited.push_back(name(win::GetFocus()));
  }
  EXPECT_EQ(visited, (Log{"A", "B"}));
  EXPECT_EQ(a->Text() + b->Text() + c->Text(), "") << "Tab types nothing";
  (void)label;
}

TEST_F(KeyboardTest, ArrowKeysMoveTheChoiceAmongTheOptionButtonsOfAContainer) {
  std::vector<std::shared_ptr<OptionButton>> o;
  for (int i = 0; i < 3; ++i) {
    o.push_back(host->Add<OptionButton>(("Option" + std::to_string(i)).c_str()));
    o.back()->SetPixelRect(RECT{10, 10 + 30 * i, 100, 30 + 30 * i});
  }
  auto frame = host->Add<Frame>("Frame1");
  frame->SetPixelRect(RECT{160, 10, 290, 120});
  auto apart = frame->Add<OptionButton>("Apart");
  apart->SetPixelRect(RECT{10, 20, 100, 40});
  apart->SetValue(true);
  o[1]->SetEnabled(false);
  o[0]->SetValue(true);
  o[0]->SetFocus();
  Log chosen;
  // Names the option button that is both chosen and focused, or "?" when no button is both.
  const auto now = [&] {
    for (const auto& b : o)
      if (b->Value() && win::GetFocus() == b->hWnd()) return b->Name();
    return std::string("?");
  };
  // Down from 0 skips the disabled 1 and reaches 2, Down wraps to 0, Up wraps to 2, Left goes to 0
  // and Right to 2.
  for (int vk : {win::VK_DOWN, win::VK_DOWN, win::VK_UP, win::VK_LEFT, win::VK_RIGHT}) {
    key(vk);
    win::DoEvents();
    chosen.push_back(now());
  }
  EXPECT_EQ(chosen, (Log{"Option2", "Option0", "Option2", "Option0", "Option2"}))
      << "the disabled one passed over, round the end";
  EXPECT_FALSE(o[0]->Value());
  EXPECT_TRUE(apart->Value()) << "another container is another group";

  o[0]->SetFocus();
  // Space chooses the focused button, which clears the choice of o[2] in the same group.
  key(win::VK_SPACE);
  win::DoEvents();
  EXPECT_TRUE(o[0]->Value());
  EXPECT_FALSE(o[2]->Value());
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  auto text = field("Text1", 10);
  auto ok = host->Add<CommandButton>("OK");
  ok->SetPixelRect(RECT{10, 150, 80, 175});
  auto cancel = host->Add<CommandButton>("Cancel");
  cancel->SetPixelRect(RECT{90, 150, 160, 175});
  Log log;
  ok->Click.connectForSourceLife([&] { log.push_back("ok"); });
  cancel->Click.connectForSourceLife([&] { log.push_back("cancel"); });
  text->KeyDown.connectForSourceLife([&](int16_t& k, int16_t&) { log.push_back("key " + std::to_string(k)); });

  text->SetFocus();
  key(win::VK_RETURN);
  key(win::VK_ESCAPE);
  win::DoEvents();
  // Without a default or cancel button, the box's KeyDown sees 13 and 27.
  EXPECT_EQ(log, (Log{"key 13", "key 27"})) << "without default and cancel buttons the box gets the keys";

  log.clear();
  // Now Enter and Escape click the two buttons. The box's KeyDown is not raised, and its text
  // stays empty.
  host->SetDefaultButton(ok);
  host->SetCancelButton(cancel);
  key(win::VK_RETURN);
  key(win::VK_ESCAPE);
  win::DoEvents();
  EXPECT_EQ(log, (Log{"ok", "cancel"}));
  EXPECT_EQ(text->Text(), "");

  log.clear();
  // Focused, the cancel button takes Enter itself rather than passing it to the default button.
  cancel->SetFocus();
  key(win::VK_RETURN);
  win::DoEvents();
  EXPECT_EQ(log, (Log{"cancel"})) << "a focused button answers Enter itself";

  log.clear();
  // With the default button disabled, Enter goes on to the box again.
  ok->SetEnabled(false);
  text->SetFocus();
  key(win::VK_RETURN);
  win::DoEvents();
  EXPECT_EQ(log, (Log{"key 13"})) << "a disabled default button presses nothing";
}

// The answers of a question box to the keys a person presses.
TEST_F(KeyboardTest, MessageBoxAnswersEnterEscapeTabAndAccessKeys) {
  // An upper-case letter in keys stands for Alt with that letter; every other entry is sent as a
  // plain key.
  struct Case {
    int32_t buttons;
    std::vector<int> keys;  // 'J', 'N': with Alt
    int32_t answer;
  } cases[] = {
      {vbYesNo, {win::VK_RETURN}, vbYes},
      {vbYesNo, {win::VK_TAB, win::VK_RETURN}, vbNo},
      {vbYesNo, {win::VK_TAB, win::VK_TAB, win::VK_RETURN}, vbYes},
      {vbYesNo, {win::VK_ESCAPE}, vbNo},
      {vbYesNo | vbMsgEscapeCancels, {win::VK_ESCAPE}, vbMsgCancel},
      {vbYesNo | vbMsgEscapeCancels, {win::VK_TAB, win::VK_RETURN}, vbNo},
      {vbYesNo, {'N'}, vbNo},
      {vbYesNo | vbQuestion, {'J'}, vbYes},
      {vbOKCancel, {win::VK_ESCAPE}, vbMsgCancel},
      {vbOKCancel, {win::VK_RETURN}, vbOK},
      {vbOKOnly, {win::VK_ESCAPE}, vbOK},
  };
  for (const Case& c : cases) {
    // All keys are queued before MsgBox runs its modal loop and reads them. Two Tabs bring the
    // choice back to Yes, and vbMsgEscapeCancels turns Escape into vbMsgCancel.
    for (int k : c.keys) {
      if (k >= 'A' && k <= 'Z') alt(static_cast<char>(k));
      else key(k);
    }
    EXPECT_EQ(MsgBox("Weiter?", c.buttons, "Frage"), c.answer) << c.buttons << " after " << c.keys.size() << " keys";
  }
}

// A box before any input marks its first button; after a click it does not.
TEST_F(KeyboardTest, TheFirstMessageBoxMarksItsFirstButton) {
  for (bool first : {true, false}) {
    bool marked = false;
    // A one-shot timer fires inside the box's modal loop. It kills itself, reads whether the
    // focused control shows its mark, and presses Return to answer Yes.
    win::SetTimer(0, 0, 1, [&](HWND, UINT, UINT id, DWORD) {
      win::KillTimer(0, id);
      const Control* c = Control::FromHwnd(win::GetFocus());
      marked = c && c->ShowsFocusMark();
      key(win::VK_RETURN);
    });
    EXPECT_EQ(MsgBox("Weiter?", vbYesNo, "Frage"), vbYes);
    EXPECT_EQ(marked, first);
    // The click between runs means the second box follows a click and must show no mark.
    click(host->hWnd(), 250, 150);
  }
}

TEST_F(KeyboardTest, FocusMarkShowsOnceTheKeyboardIsUsedAndAltLetterReachesTheCaptionedControl) {
  auto button = host->Add<CommandButton>("Command1");
  button->SetPixelRect(RECT{10, 10, 90, 35});
  button->SetCaption("&Los");
  auto check = host->Add<CheckBox>("Check1");
  check->SetPixelRect(RECT{10, 50, 150, 70});
  check->SetCaption("&Merken");
  auto option = host->Add<OptionButton>("Option1");
  option->SetPixelRect(RECT{10, 80, 150, 100});
  option->SetCaption("&Eins");
  auto label = host->Add<Label>("Label1");
  label->SetPixelRect(RECT{160, 10, 200, 30});
  label->SetCaption("&Name:");
  auto name = host->Add<TextBox>("Text1");
  name->SetPixelRect(RECT{200, 10, 290, 30});
  int clicks = 0;
  button->Click.connectForSourceLife([&] { ++clicks; });

  const COLORREF face = RGB(192, 192, 192), dot = RGB(63, 63, 63);
  // Centers one font line in the check box's 20 pixel height, e.g. a 12 pixel line gives a top of
  // 4.
  const int textTop = [&] {
    const int h = MeasureDC(check->GetFont()).LineHeight();
    return (20 - h) / 2;
  }();
  // A button focused by a click shows no mark at its corner.
  click(button->hWnd(), 40, 12);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(shown(button->hWnd(), 4, 4), face) << "focused by the mouse: no mark";

  // Tab counts as keyboard use, so the check box now shows its dotted mark left of the caption.
  key(win::VK_TAB);
  win::DoEvents();
  ASSERT_EQ(win::GetFocus(), check->hWnd());
  EXPECT_EQ(shown(check->hWnd(), 16, textTop), dot) << "the mark's corner left of the caption";
  EXPECT_EQ(shown(check->hWnd(), 16, textTop + 1), face) << "dotted";
  EXPECT_EQ(shown(check->hWnd(), 16, textTop + 2), dot);
  key(win::VK_TAB, true);
  win::DoEvents();
  EXPECT_EQ(shown(button->hWnd(), 4, 4), dot) << "inside the button's raised edge";
  EXPECT_EQ(shown(button->hWnd(), 5, 4), face);
  EXPECT_EQ(shown(check->hWnd(), 16, textTop), face) << "gone with the focus";

  struct Step {
    char letter;
    HWND focus;
    int clicks;
    int16_t checked;
    bool chosen;
  };
  // Alt+M toggles the check box, Alt+E chooses and focuses the option button, and Alt+L clicks the
  // button without moving the focus. Alt+N on the label focuses the text box, a second Alt+M
  // clears the check, and Alt+X matches no caption, so nothing changes.
  const Step steps[] = {
      {'M', check->hWnd(), 1, 1, false},  {'E', option->hWnd(), 1, 1, true},
      {'L', option->hWnd(), 2, 1, true},  // a button presses without taking the focus
      {'N', name->hWnd(), 2, 1, true},    // a label hands the focus on
      {'M', check->hWnd(), 2, 0, true},   {'X', check->hWnd(), 2, 0, true},
  };
  for (const Step& s : steps) {
    alt(s.letter);
    win::DoEvents();
    EXPECT_EQ(win::GetFocus(), s.focus) << s.letter;
    EXPECT_EQ(clicks, s.clicks) << s.letter;
    EXPECT_EQ(check->Value(), s.checked) << s.letter;
    EXPECT_EQ(option->Value(), s.chosen) << s.letter;
  }
  EXPECT_EQ(name->Text(), "") << "the access letter is not typed";
  // The right Alt key with L must not click the button.
  win::InjectKey(win::VK_RMENU, true);
  win::InjectKey('L', true);
  win::InjectKey('L', false);
  win::InjectKey(win::VK_RMENU, false);
  win::DoEvents();
  EXPECT_EQ(clicks, 2) << "the right Alt key types a third character, it presses nothing";
  // The check box has the focus from the last Alt+M, so Space ticks it.
  key(win::VK_SPACE);
  win::DoEvents();
  EXPECT_EQ(check->Value(), 1) << "the space bar ticks a check box";
}

// Only the access key's own character is swallowed: with a digit as the
// access key, a key whose character does not follow still types.
TEST_F(KeyboardTest, AnAccessDigitSwallowsOnlyItsOwnCharacter) {
  auto label = host->Add<Label>("Label1");
  label->SetPixelRect(RECT{10, 10, 50, 30});
  label->SetCaption("&2 Name:");
  auto name = host->Add<TextBox>("Text1");
  name->SetPixelRect(RECT{60, 10, 150, 30});
  // No character is injected for the Alt+2, so the R typed after it must reach the text box that
  // the label handed the focus to.
  win::InjectKey(win::VK_MENU, true);
  win::InjectKey('2', true);
  win::InjectKey('2', false);
  win::InjectKey(win::VK_MENU, false);
  win::DoEvents();
  ASSERT_EQ(win::GetFocus(), name->hWnd());
  win::InjectChar(U'R');
  win::DoEvents();
  EXPECT_EQ(name->Text(), "R");
}

// A pixel-scaled dialog whose tab order runs first, second, OK, Cancel. Each button logs its click
// and hides the form, and Enter and Escape go to OK and Cancel.
class Dialog : public Form {
 public:
  std::shared_ptr<TextBox> first, second;
  std::shared_ptr<CommandButton> ok, cancel;
  Log log;

 protected:
  void Design() override {
    SetScaleMode(vbPixels);
    ok = Add<CommandButton>("OK");
    ok->SetPixelRect(RECT{10, 100, 80, 125});
    cancel = Add<CommandButton>("Cancel");
    cancel->SetPixelRect(RECT{90, 100, 160, 125});
    first = Add<TextBox>("First");
    first->SetPixelRect(RECT{10, 10, 150, 30});
    first->SetTabIndex(0);
    second = Add<TextBox>("Second");
    second->SetPixelRect(RECT{10, 40, 150, 60});
    second->SetTabIndex(1);
    ok->SetTabIndex(2);
    cancel->SetTabIndex(3);
    ok->Click.connectForSourceLife([this] {
      log.push_back("ok " + first->Text() + "/" + second->Text());
      Hide();
    });
    cancel->Click.connectForSourceLife([this] {
      log.push_back("cancel");
      Hide();
    });
    SetDefaultButton(ok);
    SetCancelButton(cancel);
  }
};

TEST_F(KeyboardTest, AShownDialogStartsInItsFirstFieldAndReturnsTheFocusToItsOwner) {
  auto mine = field("Text1", 10);
  mine->SetFocus();
  // Everything typed from here on is queued, and the modal Show(1) below reads it.
  auto dialog = LoadForm<Dialog>();
  type("x");
  key(win::VK_TAB);
  type("y");
  key(win::VK_RETURN);
  // x goes into the first field, Tab moves to the second, y is typed and Return clicks OK. The
  // Hide in OK's handler lets Show return.
  dialog->Show(1);
  EXPECT_EQ(dialog->log, (Log{"ok x/y"}));

  // Shown again, the dialog starts in the second field, so z follows y, and Escape cancels.
  type("z");
  key(win::VK_ESCAPE);
  dialog->Show(1);
  EXPECT_EQ(dialog->log, (Log{"ok x/y", "cancel"}));
  EXPECT_EQ(dialog->first->Text(), "x") << "shown again: the field that had the focus has it again";
  EXPECT_EQ(dialog->second->Text(), "yz");
  // Unloading hands the activation and the focus back to the host and to Text1.
  dialog->Unload();
  win::DoEvents();
  EXPECT_EQ(win::GetActiveWindow(), host->hWnd());
  EXPECT_EQ(win::GetFocus(), mine->hWnd());
}

// Any modal form before any input (the first question at start, such as a
// language choice) marks its focus as the first message box does; one that
// follows a click does not.
TEST_F(KeyboardTest, TheFirstModalFormMarksItsFocus) {
  for (bool first : {true, false}) {
    auto dialog = LoadForm<Dialog>();
    bool marked = false;
    // A one-shot timer inside the modal loop reads the focus mark and presses Escape, so Show
    // returns through Cancel.
    win::SetTimer(0, 0, 1, [&](HWND, UINT, UINT id, DWORD) {
      win::KillTimer(0, id);
      const Control* c = Control::FromHwnd(win::GetFocus());
      marked = c && c->ShowsFocusMark();
      key(win::VK_ESCAPE);
    });
    dialog->Show(1);
    EXPECT_EQ(dialog->log, (Log{"cancel"}));
    EXPECT_EQ(marked, first) << (first ? "before any input" : "after a click");
    dialog->Unload();
    click(host->hWnd(), 250, 150);
  }
}

// Test face: every character 5 px wide, a box over columns 0..3, rows 0..8.
TEST_F(KeyboardTest, TextBoxSelectsWithKeysMouseAndDoubleClickAndScrollsSideways) {
  auto t = host->Add<TextBox>("Text1");
  t->SetPixelRect(RECT{10, 10, 60, 30});  // 46 px inside the sunken edge, 42 for text
  t->SetText("hello world");
  t->SetFocus();
  const HWND h = t->hWnd();
  // Ink is black, the highlight navy and the paper white.
  const COLORREF ink = 0, highlight = RGB(0, 0, 128), paper = RGB(255, 255, 255);

  key(win::VK_END);
  win::DoEvents();
  // Scrolled so that the caret after "d" (55 px) is the last column: 14 px out.
  EXPECT_EQ(shown(h, 2 + 50 - 14, 3), ink) << "the last character is in view";
  // The d's box covers text columns 50..53. Scrolled by 14 it shows at 38..41, with column 42
  // blank paper and the caret at 43.
  EXPECT_EQ(shown(h, 2 + 55 - 15, 3), paper);
  EXPECT_EQ(shown(h, 2 + 55 - 14, 3), ink) << "the caret, inverted over the paper";
  key(win::VK_HOME);
  win::DoEvents();
  EXPECT_EQ(shown(h, 3, 3), ink) << "back at the start";

  struct Step {
    int vk;
    bool shift;
    int selStart, selLength;
  };
  // Shift extends from the anchor. Left without Shift collapses to the start, End then Shift+Left
  // gives 10+1, Shift+Home from 11 gives 0+11, and Right without Shift goes to the end.
  const Step steps[] = {
      {win::VK_RIGHT, true, 0, 1}, {win::VK_RIGHT, true, 0, 2}, {win::VK_END, true, 0, 11},
      {win::VK_LEFT, true, 0, 10}, {win::VK_LEFT, false, 0, 0},  {win::VK_END, false, 11, 0},
      {win::VK_LEFT, true, 10, 1}, {win::VK_HOME, true, 0, 11},  {win::VK_RIGHT, false, 11, 0},
  };
  for (const Step& s : steps) {
    key(s.vk, s.shift);
    win::DoEvents();
    EXPECT_EQ(std::make_pair(t->SelStart(), t->SelLength()), std::make_pair(s.selStart, s.selLength))
        << "key " << s.vk << (s.shift ? " with Shift" : "");
  }

  key(win::VK_HOME);
  key(win::VK_RIGHT, true);
  win::DoEvents();
  // The h takes screen columns 2..6 with its box at 2..5, so column 6 is the gap that the
  // highlight fills.
  EXPECT_EQ(shown(h, 2 + 4, 3), highlight) << "the gap after the selected h";
  EXPECT_EQ(shown(h, 2 + 9, 3), paper) << "the gap after e, not selected";
  // Once the other text box has the focus, the selection is no longer painted.
  text2Focus();
  EXPECT_EQ(shown(h, 2 + 4, 3), paper) << "no selection shown without the focus";

  // Mouse: a drag selects, Shift+click extends, a double click takes a word.
  press(h, 2 + 6, 5);  // in the e: before it (nearer its left edge)
  move(h, 2 + 19, 5);
  release(h, 2 + 19, 5);
  EXPECT_EQ(t->SelText(), "ell");
  // A second passes so that the Shift+click is not taken as a double click. The click at column 30
  // is the start of w's cell, so the selection ends at offset 6.
  win::AdvanceTime(std::chrono::milliseconds(1000));
  win::InjectKey(win::VK_SHIFT, true);
  click(h, 2 + 30, 5);
  win::InjectKey(win::VK_SHIFT, false);
  EXPECT_EQ(t->SelText(), "ello ");
  present::DoubleClick(h, 2 + 12, 5);
  win::DoEvents();
  EXPECT_EQ(t->SelText(), "hello");
  key(win::VK_END);
  win::DoEvents();
  present::DoubleClick(h, 2 + 40, 5);  // scrolled: the d of world
  win::DoEvents();
  EXPECT_EQ(t->SelText(), "world");
}

TEST_F(KeyboardTest, MultiLineTextBoxSelectsAcrossLinesAndPaintsTheSelectionOnEach) {
  auto t = host->Add<TextBox>("Text1");
  t->SetMultiLine(true);
  t->SetPixelRect(RECT{10, 10, 60, 60});  // 42 px for text: "efgh ijkl" (45 px) wraps
  t->SetText("ab cd\r\nefgh ijkl mn");  // lines "ab cd", "efgh", "ijkl mn"
  t->SetFocus();
  const HWND h = t->hWnd();
  const int lh = MeasureDC(t->GetFont()).LineHeight();
  // A row two pixels into the given line, below a one-pixel offset at the top.
  const auto top = [&](int line) { return 1 + line * lh + 2; };
  const COLORREF highlight = RGB(0, 0, 128), paper = RGB(255, 255, 255);

  // From before the g of the second line to before the k of the third.
  press(h, 2 + 10, top(1));
  move(h, 2 + 10, top(2));
  release(h, 2 + 10, top(2));
  EXPECT_EQ(t->SelText(), "gh ij");
  EXPECT_EQ(shown(h, 2 + 14, top(1)), highlight) << "the gap after the selected g";
  EXPECT_EQ(shown(h, 2 + 4, top(1)), paper) << "the gap after e, not selected";
  EXPECT_EQ(shown(h, 2 + 4, top(2)), highlight) << "the gap after the selected i";
  EXPECT_EQ(shown(h, 2 + 14, top(2)), paper) << "the gap after k, not selected";
  EXPECT_EQ(shown(h, 2 + 4, top(0)), paper) << "nothing of the first line";

  // A click below the last line lands on it; a double click there takes its word.
  win::AdvanceTime(std::chrono::milliseconds(1000));
  // top(3) is below the last line, and column 27 lies in m's cell (25..29) of "ijkl mn".
  present::DoubleClick(h, 2 + 27, top(3));
  win::DoEvents();
  EXPECT_EQ(t->SelText(), "mn");
}

// Thirty numbered lines in a read-only box that shows four of them.
TEST_F(KeyboardTest, MultiLineTextBoxScrollsWithKeysWheelAndBarAndKeepsTheCaretInView) {
  auto t = host->Add<TextBox>("Text1");
  t->SetMultiLine(true);
  t->SetLocked(true);
  t->SetScrollBars(vbVertical);
  const int lh = MeasureDC(t->GetFont()).LineHeight();
  t->SetPixelRect(RECT{10, 10, 110, 10 + 4 + 1 + 4 * lh});  // the sunken edge, one pixel, four lines
  std::string all;
  // Lines L0 to L29, joined by CR LF with none after the last.
  for (int i = 0; i < 30; ++i) all += (i ? "\r\n" : "") + std::string("L") + std::to_string(i);
  t->SetText(all);
  t->SetFocus();
  ASSERT_EQ(t->VisibleLines(), 4);
  ASSERT_NE(t->VerticalBar(), nullptr);
  const HWND h = t->hWnd();
  ScrollBar& bar = *t->VerticalBar();
  // 30 lines less the 4 in view leaves 26 top positions.
  EXPECT_EQ(bar.Max(), 26);
  EXPECT_EQ(bar.PixelRect().width(), win::GetSystemMetrics(win::SM_CXVSCROLL));
  const auto lineShown = [&] { return t->TopLine(); };

  struct Step {
    int vk;
    bool ctrl;
    int32_t top, caretLine;
  };
  // Page Down moves three lines, the four in view less one: from top 1 to 4, caret 4 to 7. Page Up
  // from 26 gives 23.
  const Step steps[] = {
      {win::VK_DOWN, false, 0, 1}, {win::VK_DOWN, false, 0, 2}, {win::VK_DOWN, false, 0, 3},
      {win::VK_DOWN, false, 1, 4},   // the caret leaves the view: one line up
      {win::VK_NEXT, false, 4, 7},   // a page less one line
      {win::VK_END, true, 26, 29},   // the end of the text in view
      {win::VK_UP, false, 26, 28},   {win::VK_PRIOR, false, 23, 25},
      {win::VK_HOME, true, 0, 0},
  };
  for (const Step& s : steps) {
    if (s.ctrl) win::InjectKey(win::VK_CONTROL, true);
    key(s.vk);
    if (s.ctrl) win::InjectKey(win::VK_CONTROL, false);
    win::DoEvents();
    // The caret's line is the number of line feeds before SelStart.
    const std::string before = t->Text().substr(0, static_cast<size_t>(t->SelStart()));
    const int line = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    EXPECT_EQ(lineShown(), s.top) << "key " << s.vk;
    EXPECT_EQ(line, s.caretLine) << "key " << s.vk;
    EXPECT_EQ(bar.Value(), s.top) << "the bar follows";
  }

  // The wheel moves three lines a notch and stops at the last page; the caret stays.
  win::InjectMouseWheel(-120 * 4, screenOf(h, 20, 10));
  win::DoEvents();
  EXPECT_EQ(lineShown(), 12);
  win::InjectMouseWheel(-120 * 20, screenOf(h, 20, 10));
  win::DoEvents();
  EXPECT_EQ(lineShown(), 26);
  EXPECT_EQ(t->SelStart(), 0);
  EXPECT_EQ(win::GetFocus(), h);
  // The box is locked, so Return neither changes the text nor scrolls.
  key(win::VK_RETURN);
  key(win::VK_CONTROL);
  win::DoEvents();
  EXPECT_EQ(lineShown(), 26) << "keys that neither move the caret nor change the text leave the lines";

  // The bar's up arrow scrolls the lines; the focus stays in the box.
  const HWND b = bar.hWnd();
  // Point (5,3) lies on the bar's up arrow, and each click moves the top one line up.
  click(b, 5, 3);
  EXPECT_EQ(lineShown(), 25);
  click(b, 5, 3);
  EXPECT_EQ(lineShown(), 24);
  EXPECT_EQ(win::GetFocus(), h);
  // What shows: the first line on top is the one scrolled to ("L24"), in ink.
  const std::string firstShown = "L" + std::to_string(lineShown());
  // Searching with "\r" appended matches the whole line name, so a line such as L2 would not match
  // the start of L20.
  t->SetSelStart(static_cast<int32_t>(all.find(firstShown + "\r")));
  EXPECT_EQ(t->TopLine(), 24) << "code moving the caret does not scroll";
  bool inked = false;
  // Looks across columns 2..11 in the middle of the top line for any black pixel.
  for (int x = 2; x < 12; ++x) inked = inked || shown(h, x, 1 + lh / 2) == RGB(0, 0, 0);
  EXPECT_TRUE(inked);
}

TEST_F(KeyboardTest, HeldScrollBarPartsRepeatAndLookPressedAndTheWheelScrollsWhatIsUnderThePointer) {
  auto bar = host->Add<ScrollBar>("VScroll1");
  // 180 pixels high, so the down arrow covers rows 164..179.
  bar->SetPixelRect(RECT{200, 10, 216, 190});  // arrows 16 px, track 148
  bar->SetMax(100);
  bar->SetLargeChange(10);
  int changes = 0;
  bar->Change.connectForSourceLife([&] { ++changes; });
  const HWND h = bar->hWnd();

  const COLORREF face = RGB(192, 192, 192);
  EXPECT_EQ(shown(h, 7, 172), RGB(0, 0, 0)) << "the down arrow's symbol";
  // A press on the down arrow steps the value at once, to 1.
  press(h, 8, 175);
  EXPECT_EQ(bar->Value(), 1) << "at once";
  win::AdvanceTime(std::chrono::milliseconds(kScrollRepeatDelayMs - 1));
  EXPECT_EQ(bar->Value(), 1);
  // The delay's end gives one step and each of the four intervals another, so 1 + 1 + 4 = 6.
  win::AdvanceTime(std::chrono::milliseconds(1 + 4 * kScrollRepeatMs));
  EXPECT_EQ(bar->Value(), 6) << "after the delay, once per interval";
  EXPECT_EQ(shown(h, 0, 166), RGB(128, 128, 128)) << "the held arrow has a flat shadow frame";
  // Off the arrow, the held button no longer repeats.
  move(h, 8, 100);  // off the arrow: no repeat, raised again
  win::AdvanceTime(std::chrono::milliseconds(10 * kScrollRepeatMs));
  EXPECT_EQ(bar->Value(), 6);
  EXPECT_EQ(shown(h, 1, 166), RGB(255, 255, 255)) << "raised";
  release(h, 8, 100);
  win::AdvanceTime(std::chrono::milliseconds(10 * kScrollRepeatMs));
  EXPECT_EQ(bar->Value(), 6);
  // One Change for every step, six in all.
  EXPECT_EQ(changes, 6);

  // The track pages until the thumb reaches the pointer.
  press(h, 8, 150);
  win::AdvanceTime(std::chrono::milliseconds(kScrollRepeatDelayMs + 20 * kScrollRepeatMs));
  release(h, 8, 150);
  const int reached = bar->Value();
  EXPECT_GT(reached, 60);
  EXPECT_LT(reached, 100) << "stopped under the pointer";
  EXPECT_EQ(shown(h, 7, 6), RGB(0, 0, 0)) << "the up arrow's symbol";
  EXPECT_EQ(shown(h, 8, 150), face) << "the thumb stopped under the pointer: plain face";

  // A notch moves three small changes; a list box scrolls under the pointer.
  win::InjectMouseWheel(-120, screenOf(h, 8, 100));
  win::DoEvents();
  EXPECT_EQ(bar->Value(), reached + 3);
  auto list = host->Add<ListBox>("List1");
  list->SetPixelRect(RECT{10, 10, 150, 60});
  for (int i = 0; i < 20; ++i) list->AddItem("item " + std::to_string(i));
  // The notch goes to the list under the pointer, not to the bar.
  win::InjectMouseWheel(-120, screenOf(list->hWnd(), 20, 20));
  win::DoEvents();
  EXPECT_GT(list->TopIndex(), 0);
  EXPECT_EQ(bar->Value(), reached + 3) << "only the list under the pointer";
}

// A user control whose list is drawn on a picture box and scrolled by a
// vertical scroll bar of its own.
class ScrolledList : public UserControl {
 public:
  std::shared_ptr<PictureBox> surface;
  std::shared_ptr<ScrollBar> bar;
  const automation::TypeInfo& typeInfo() const override {
    static automation::TypeInfo info("ScrolledList", "Test.ScrolledList");
    return info;
  }

 protected:
  // The bar of 0..50 sits right of the 100 pixel surface and is as high as it.
  void Design() override {
    surface = Add<PictureBox>("Surface");
    surface->SetPixelRect(RECT{0, 0, 100, 80});
    bar = Add<ScrollBar>("VScroll1");
    bar->SetPixelRect(RECT{100, 0, 116, 80});
    bar->SetMax(50);
  }
};

TEST_F(KeyboardTest, TheWheelOverAUserControlsListMovesItsScrollBar) {
  auto uc = std::make_shared<ScrolledList>();
  auto ext = PlaceUserControl(*host, uc, "List1", 10, 10, 116, 80);
  // Over the picture box, two notches move the user control's bar by two notches of three lines.
  win::InjectMouseWheel(-240, screenOf(uc->surface->hWnd(), 50, 40));
  win::DoEvents();
  EXPECT_EQ(uc->bar->Value(), 6) << "two notches of three lines";
  uc->bar->SetVisible(false);
  win::InjectMouseWheel(120, screenOf(uc->surface->hWnd(), 50, 40));
  win::DoEvents();
  EXPECT_EQ(uc->bar->Value(), 6) << "a hidden bar does not scroll";
}

TEST_F(KeyboardTest, AComboBoxDropsAListAsWideAsItselfWithTheCurrentEntryMarked) {
  auto combo = host->Add<ComboBox>("Combo1");
  combo->SetPixelRect(RECT{10, 10, 210, 31});
  for (const char* s : {"Alpha", "Beta", "Gamma"}) combo->AddItem(s);
  combo->SetListIndex(1);
  RECT dropped{};
  // While the list is open: measure it, then a Down and Enter choose the next entry.
  win::SetTimer(0, 0, 1, [&](HWND, UINT, UINT id, DWORD) {
    win::KillTimer(0, id);
    for (HWND w : win::GetChildWindows(0))
      if (win::GetClassName(w) == "#32768") win::GetWindowRect(w, &dropped);
    key(win::VK_DOWN);
    key(win::VK_RETURN);
  });
  // The click at x 190 of the 200 pixel box opens the list. click returns after the timer has
  // chosen.
  click(combo->hWnd(), 190, 10);
  EXPECT_EQ(dropped.width(), 200) << "as wide as the box";
  EXPECT_EQ(dropped.left, screenOf(host->hWnd(), 10, 10).x);
  EXPECT_EQ(combo->ListIndex(), 2) << "Down went from the marked Beta to Gamma";
  EXPECT_EQ(combo->Text(), "Gamma");
  // A notch up over the closed box picks the entry above Gamma.
  win::InjectMouseWheel(120, screenOf(combo->hWnd(), 20, 10));
  win::DoEvents();
  EXPECT_EQ(combo->Text(), "Beta") << "a notch up picks the entry above";
}

// F4 and Alt+Down open the list without changing the entry; in the open list
// Down stops at the last entry and Home goes to the first.
TEST_F(KeyboardTest, AComboBoxOpensItsListFromTheKeyboardAndTheListStopsAtItsEnds) {
  auto combo = host->Add<ComboBox>("Combo1");
  combo->SetPixelRect(RECT{10, 10, 210, 31});
  for (const char* s : {"Alpha", "Beta", "Gamma"}) combo->AddItem(s);
  const auto altDown = [] {
    win::InjectKey(win::VK_MENU, true);
    key(win::VK_DOWN);
    win::InjectKey(win::VK_MENU, false);
  };
  struct Case {
    const char* name;
    std::function<void()> open;
    std::vector<int> inList;
    const char* chosen;
  } cases[] = {
      {"F4, then Down past the end", [] { key(win::VK_F1 + 3); }, {win::VK_DOWN, win::VK_DOWN, win::VK_DOWN}, "Gamma"},
      {"Alt+Down, then End and Home", altDown, {win::VK_END, win::VK_HOME}, "Alpha"},
      {"Alt+Down, then Down", altDown, {win::VK_DOWN}, "Beta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts at Alpha with the combo box focused.
    combo->SetListIndex(0);
    combo->SetFocus();
    win::DoEvents();
    std::string opened;
    bool listShown = false;
    // Records the text and whether a #32768 window exists while the list is open, then sends the
    // list keys and Return.
    win::SetTimer(0, 0, 1, [&](HWND, UINT, UINT id, DWORD) {
      win::KillTimer(0, id);
      opened = combo->Text();
      for (HWND w : win::GetChildWindows(0)) listShown = listShown || win::GetClassName(w) == "#32768";
      for (int vk : c.inList) key(vk);
      key(win::VK_RETURN);
    });
    c.open();
    win::DoEvents();
    // The clock moves 10 ms so that the 1 ms timer fires if it has not already.
    win::AdvanceTime(std::chrono::milliseconds(10));
    win::DoEvents();
    EXPECT_TRUE(listShown);
    EXPECT_EQ(opened, "Alpha") << "the list opened with the entry unchanged";
    EXPECT_EQ(combo->Text(), c.chosen);
  }
}

}  // namespace
}  // namespace formstest
