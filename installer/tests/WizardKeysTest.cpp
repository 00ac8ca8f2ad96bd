// The installer's windows driven by the keyboard as a person would: where
// the focus starts, Tab, Enter, Escape, Alt with the underlined letter, the
// focus mark, and the licence scrolled by keys and the wheel; and a click on
// a question a page asks.
#include <gtest/gtest.h>

#include "installer/tests/InstallFixture.h"
#include "installer/wizard/Sequence.h"
#include "installer/wizard/WizardForms.h"
#include "platform/forms/tests/FormsFixture.h"
#include "platform/forms/Framework.h"
#include "platform/forms/ScrollBar.h"
#include "platform/gdi/Gdi.h"
#include "platform/present/Backend.h"
#include "platform/present/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowSystem.h"

namespace {

using namespace pkstub;
using namespace pkstub::wizard;
using installer_test::InstallRoot;
using namespace win32;

// Keys queued before a modal window opens are read by its loop.
enum Key : int { Enter = 0x10000, Escape, Tab, BackTab, Down, Space, CtrlEnd, CtrlHome };

class WizardKeys : public InstallRoot {
 protected:
  void SetUp() override {
    InstallRoot::SetUp();
    forms::ResetFramework();
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    win::SetUnexpectedModalHandler([this](const std::string& what) { unexpected.push_back(what); });
    present::StartBackend(present::BackendKind::HeadlessLive);
    State().profile.title = "Programm";
  }
  void TearDown() override {
    present::StopBackend();
    CloseSharedWindows();
    forms::ResetFramework();
    forms::Font::SetFaceOverride("");
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    InstallRoot::TearDown();
  }

  static void vk(int code, bool down) { win::InjectKey(code, down); }
  static void tap(int code, char32_t ch = 0) {
    vk(code, true);
    if (ch) win::InjectChar(ch);
    vk(code, false);
  }
  // Letters 'A'..'Z' go with Alt.
  static void keys(std::initializer_list<int> list) {
    for (int k : list) {
      switch (k) {
        case Enter: tap(win::VK_RETURN, U'\r'); break;
        case Escape: tap(win::VK_ESCAPE, 27); break;
        case Tab: tap(win::VK_TAB, U'\t'); break;
        case BackTab:
          vk(win::VK_SHIFT, true);
          tap(win::VK_TAB, U'\t');
          vk(win::VK_SHIFT, false);
          break;
        case Down: tap(win::VK_DOWN); break;
        case Space: tap(win::VK_SPACE, U' '); break;
        case CtrlEnd:
        case CtrlHome:
          vk(win::VK_CONTROL, true);
          tap(k == CtrlEnd ? win::VK_END : win::VK_HOME);
          vk(win::VK_CONTROL, false);
          break;
        default:
          vk(win::VK_MENU, true);
          tap(k, static_cast<char32_t>(k | 0x20));
          vk(win::VK_MENU, false);
      }
    }
  }
  static COLORREF shown(HWND h, int x, int y) { return formstest::Shown(h, x, y); }

  std::vector<std::string> unexpected;
};

TEST_F(WizardKeys, QuestionBoxAndIntroStartOnTheirDefaultAndEscapeSaysNo) {
  struct Case {
    BoxKind kind;
    std::initializer_list<int> keys;
    int result;
  } cases[] = {
      {kBoxQuestion, {Enter}, kIdYes},        {kBoxQuestion, {Escape}, kIdNo},
      {kBoxQuestion, {Tab, Enter}, kIdNo},    {kBoxQuestion, {Tab, BackTab, Enter}, kIdYes},
      {kBoxQuestion, {'N'}, kIdNo},           {kBoxQuestion, {'J'}, kIdYes},
      {kBoxWarning, {Escape}, kIdOk},         {kBoxInformation, {Enter}, kIdOk},
  };
  for (const Case& c : cases) {
    keys(c.keys);
    EXPECT_EQ(Box("Sicher?", c.kind, "Vorzeitiger Abbruch"), c.result) << c.kind << " " << c.keys.size();
  }

  struct IntroCase {
    std::initializer_list<int> keys;
    bool begin;
  } intro[] = {{{Enter}, true}, {{Tab, Enter}, false}, {{Escape, Enter}, true}, {{Tab, Tab, Space}, true}};
  for (const IntroCase& c : intro) {
    auto form = std::make_shared<frmIntro>();
    keys(c.keys);
    form->Show(1);
    EXPECT_EQ(form->begin, c.begin) << c.keys.size();
    form->Unload();
  }
}

TEST_F(WizardKeys, ErrorAndFolderDialogsAnswerEnterAndEscape) {
  struct ErrorCase {
    std::initializer_list<int> keys;
    std::string tag;
  } errors[] = {{{Enter}, "0"}, {{Tab, Down, Enter}, "1"}, {{Tab, Down, Down, Tab, Enter}, "2"}, {{'W'}, "0"}};
  for (const ErrorCase& c : errors) {
    auto dialog = std::make_shared<frmError>();
    dialog->Load();
    keys(c.keys);
    dialog->Show(1);
    EXPECT_EQ(dialog->Tag(), c.tag) << c.keys.size();
    dialog->Unload();
  }

  // The list of collected errors: Tab reaches it, Ctrl+End shows its end,
  // Enter still closes the dialog.
  {
    auto list = std::make_shared<frmError>();
    list->Load();
    std::string joined;
    for (int i = 1; i <= 40; ++i) joined += (i > 1 ? "\r\n\r\n" : "") + std::string("Fehler ") + std::to_string(i);
    list->Text1->SetText(joined);
    list->Text1->SetVisible(true);
    list->Text1->ZOrder(0);
    for (auto& o : list->Option1) o->SetVisible(false);
    keys({Tab, CtrlEnd, Enter});
    list->Show(1);
    const forms::TextBox& t = *list->Text1;
    ASSERT_NE(t.VerticalBar(), nullptr);
    EXPECT_GT(t.LineCount(), t.VisibleLines());
    EXPECT_EQ(t.TopLine(), t.LineCount() - t.VisibleLines());
    list->Unload();
  }

  State().profile.dirMode = 0;
  State().InstallDir = "C:\\KEVOR";
  auto page = forms::LoadForm<frm06>();
  page->Show();
  const std::string longest = "C:\\" + std::string(255, 'x');
  struct PathCase {
    std::initializer_list<int> keys;
    const char* typed;
    std::string dir;
  } paths[] = {
      {{Escape}, "", "C:\\KEVOR"},
      {{}, "C:\\Neu", "C:\\Neu"},         // typed over the selected folder, Enter takes it
      {{Tab, Tab, Tab, Enter}, "C:\\Drei", "C:\\Drei"},  // Tab reaches "Weiter" before "Abbrechen"
      {{'A'}, "C:\\Anders", "C:\\Drei"},
      {{}, longest.c_str(), longest},  // the longest folder name is taken whole, never cut
  };
  for (const PathCase& c : paths) {
    auto dialog = std::make_shared<frmPath>(*page);
    present::TypeText(c.typed);
    keys(c.keys);
    if (*c.typed && c.keys.size() == 0) keys({Enter});
    dialog->Show(1);
    EXPECT_EQ(State().InstallDir, c.dir) << c.typed;
    dialog->Unload();
  }
  page->Unload();
}

TEST_F(WizardKeys, LicencePageScrollsByKeysAndWheelAndTabsThroughItsControls) {
  auto page = forms::LoadForm<frm01>();
  State().PageResult = kPagePending;
  page->Show();
  win::DoEvents();
  forms::TextBox& text = *page->Text3;
  ASSERT_EQ(win::GetFocus(), text.hWnd()) << "the focus starts in the licence, not on a button";
  ASSERT_NE(text.VerticalBar(), nullptr);
  const int32_t last = text.LineCount() - text.VisibleLines();
  ASSERT_GT(last, 10);

  keys({Enter});
  win::DoEvents();
  EXPECT_EQ(State().PageResult, kPagePending) << "Enter in the licence neither cancels nor goes on";
  keys({CtrlEnd});
  win::DoEvents();
  EXPECT_EQ(text.TopLine(), last) << "Ctrl+End shows the end";
  EXPECT_EQ(text.VerticalBar()->Value(), last);
  keys({CtrlHome});
  win::DoEvents();
  EXPECT_EQ(text.TopLine(), 0);
  for (int i = 0; i * 3 < last; ++i) {
    RECT r;
    win::GetWindowRect(text.hWnd(), &r);
    win::InjectMouseWheel(-120, POINT{r.left + 40, r.top + 40});
  }
  win::DoEvents();
  EXPECT_EQ(text.TopLine(), last) << "the wheel reaches the end too";

  // Tab: the options (none chosen, both are stops), then the enabled buttons.
  keys({Tab, Space});
  win::DoEvents();
  EXPECT_EQ(win::GetFocus(), page->Accept->hWnd());
  EXPECT_TRUE(page->Accept->Value());
  EXPECT_TRUE(page->Command1->Enabled());
  keys({Tab});
  win::DoEvents();
  EXPECT_EQ(win::GetFocus(), page->Command1->hWnd()) << "the chosen option is the group's one stop";
  const COLORREF face = RGB(192, 192, 192), dot = RGB(63, 63, 63);
  EXPECT_EQ(shown(page->Command1->hWnd(), 4, 4), dot) << "the focus mark on \"Weiter\"";
  EXPECT_EQ(shown(page->Command3->hWnd(), 4, 4), face);

  // Alt+A asks the cancel question; Escape answers No and the page stays.
  keys({'A', Escape});
  win::DoEvents();
  EXPECT_EQ(State().PageResult, kPagePending);
  EXPECT_TRUE(page->IsLoaded());
  EXPECT_TRUE(page->Timer1.Enabled()) << "the timer runs again after No";
  keys({'W'});
  win::DoEvents();
  EXPECT_EQ(State().PageResult, kPageNext);
}

// A question a page asks while its bring-to-front timer runs (the install
// page's "Setup beenden" after the problem dialog) takes the mouse: the
// page, which the question disables, stays below it however often the
// timer comes.
TEST_F(WizardKeys, AQuestionAPageAsksTakesTheMouse) {
  auto page = std::make_shared<WizardPage>("Programm installieren", "Programm installieren");
  page->Show();
  ASSERT_TRUE(page->Timer1.Enabled());
  auto box = std::make_shared<frmBox>("Sicher?", kBoxQuestion, "Setup beenden");
  // A click on "Nein" once the page's timer has come a few times; should the
  // click be lost, Return answers with the default, Yes.
  forms::Timer click, fallback;
  click.SetInterval(1000);
  click.TimerEvent().connectForSourceLife([&] {
    click.SetEnabled(false);
    RECT r{};
    ASSERT_TRUE(win::GetWindowRect(box->No->hWnd(), &r));
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    win::InjectMouseMove(at);
    win::InjectMouseButton(win::MouseButton::Left, true, at);
    win::InjectMouseButton(win::MouseButton::Left, false, at);
  });
  fallback.SetInterval(3000);
  fallback.TimerEvent().connectForSourceLife([&] {
    fallback.SetEnabled(false);
    keys({Enter});
  });
  click.SetEnabled(true);
  fallback.SetEnabled(true);
  box->Show(1);
  EXPECT_EQ(box->Result(), kIdNo) << "the click went elsewhere";
  box->Unload();
  page->Unload();
}

}  // namespace
