// The message box through ShowMessageBox: the answer of every style in both
// languages, its buttons, icon and focus, and its layout with the test face
// (11 pixels high, 5 pixels per character for Arial 8.25).
#include <cmath>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/services/frmInputBox.h"
#include "controls/services/frmMsg.h"
#include "platform/forms/BoxStop.h"
#include "platform/forms/Screen.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Paint.h"

namespace kevor::test {
namespace {

using automation::Variant;
using automation::VarType;

enum class Press { Yes, No, OK, Close };

bool HasFocus(const forms::ExtenderRef& b) {
  const HWND f = win::GetFocus();
  return f && (f == b->hWnd() || win::IsChild(b->hWnd(), f));
}

std::string Words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i ? " abcdefghi" : "abcdefghi";
  return s;
}

using MsgTest = DialogTest;

TEST_F(MsgTest, AnswerOfEveryStyleInBothLanguages) {
  struct Case {
    int32_t style;
    Press press;
    Variant want;
    int icon;  // style whose icon shows, 0 none
  } cases[] = {
      {36, Press::Yes, Variant("6"), 36},       {36, Press::No, Variant("7"), 36},
      {36, Press::Close, Variant(int16_t(7)), 36}, {292, Press::Yes, Variant("6"), 36},
      {292, Press::No, Variant("7"), 36},       {292, Press::Close, Variant(int16_t(7)), 36},
      {16, Press::OK, Variant(), 16},           {19, Press::OK, Variant(), 16},
      {48, Press::Close, Variant(), 48},        {64, Press::OK, Variant(), 64},
      {0, Press::OK, Variant(int16_t(7)), 0},   {0, Press::Close, Variant(int16_t(7)), 0},
      {1234, Press::OK, Variant(int16_t(7)), 0},
  };
  for (int language : {0, 1}) {
    Mod_Global::LanguageCode = language;
    const bool en = language == 1;
    for (const auto& c : cases) {
      SCOPED_TRACE("style " + std::to_string(c.style) + " language " + std::to_string(language));
      answer<frmMsg>([&](frmMsg& m) {
        const bool question = c.style == 36 || c.style == 292;
        EXPECT_EQ(m.Command1->Visible(), !question);
        EXPECT_EQ(m.Command2->Visible(), question);
        EXPECT_EQ(m.Command3->Visible(), question);
        EXPECT_EQ(captionOf(m.Command1), "OK");
        EXPECT_EQ(captionOf(m.Command2), en ? "No" : "Nein");
        EXPECT_EQ(captionOf(m.Command3), en ? "Yes" : "Ja");
        EXPECT_EQ(m.Image1->Picture(), c.icon ? DialogPictures::Icon(c.icon) : nullptr);
        EXPECT_TRUE(HasFocus(c.style == 36 ? m.Command3 : c.style == 292 ? m.Command2 : m.Command1));
        switch (c.press) {
          case Press::Yes: click(*m.Command3); break;
          case Press::No: click(*m.Command2); break;
          case Press::OK: click(*m.Command1); break;
          case Press::Close: click(*m.frame.Beenden); break;
        }
      });
      const Variant got = Mod_Global::ShowMessageBox("Weiter?", c.style, "Titel");
      EXPECT_EQ(got.type(), c.want.type());
      EXPECT_EQ(got, c.want);
    }
  }
  // Callers read the answer as a number.
  answer<frmMsg>([&](frmMsg& m) { click(*m.Command3); });
  EXPECT_EQ(Mod_Global::ShowMessageBox("?", 36, "").toI4(), 6);
  // Only Yes is Yes; a text that is no number is an answer too, not a failure.
  const std::pair<Variant, bool> yes[] = {{Variant("6"), true},        {Variant(int16_t(6)), true},
                                          {Variant("7"), false},       {Variant(int16_t(7)), false},
                                          {Variant(), false},          {Variant("Ja"), false}};
  for (const auto& [v, want] : yes) EXPECT_EQ(Mod_Global::AnsweredYes(v), want) << v.toString();
}

TEST_F(MsgTest, LayoutFollowsTheMessage) {
  struct Case {
    std::string message;
    int32_t style;
    int innerWidth, innerHeight;
    RECT label;  // also where the visible text stands
    int okLeft;    // -1: Yes and No
    int iconLeft;  // -1: no icon
  } cases[] = {
      // 5 characters: label 25 + 80 wide, box at its 400 minimum.
      {"Hallo", 64, 400, 81, RECT{168, 30, 273, 41}, 150, 68},
      {"Hallo", 0, 400, 81, RECT{148, 30, 253, 41}, 150, -1},
      // Long texts wrap at a 400-pixel label: 520 wide with an icon, 480 without.
      // 30 words of 9 letters: 8 words to a line, 4 lines.
      {Words(30), 48, 520, 114, RECT{80, 30, 480, 74}, 210, 24},
      {Words(30), 0, 480, 114, RECT{40, 30, 440, 74}, 190, -1},
      {"Speichern?", 292, 400, 81, RECT{155, 30, 285, 41}, -1, 62}  // 61.5 to even,
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 10) + " " + std::to_string(c.style));
    answer<frmMsg>([&](frmMsg& m) {
      EXPECT_EQ(m.ScaleWidth(), c.innerWidth);
      EXPECT_EQ(m.ScaleHeight(), c.innerHeight);
      EXPECT_EQ(m.Width(), 90 + c.innerWidth * 15) << "the dialog frame is 3 pixels each side, no title bar";
      EXPECT_EQ(m.Left(), std::round((forms::ScreenWidth() - m.Width()) / 30) * 15) << "centred";
      EXPECT_EQ(m.Label1->PixelRect(), c.label);
      EXPECT_EQ(m.Text1->PixelRect(), (RECT{c.label.left, c.label.top, c.label.right, c.label.bottom + 1}))
          << "a pixel taller: the text box's lines start a pixel down";
      EXPECT_EQ(m.Text1->Text(), c.message);
      const int buttonTop = c.innerHeight - 25 - 5;
      if (c.okLeft >= 0) {
        EXPECT_EQ(m.Command1->PixelRect(), (RECT{c.okLeft, buttonTop, c.okLeft + 100, buttonTop + 25}));
      } else {
        EXPECT_EQ(m.Command3->PixelRect().left, c.innerWidth / 2 - 102);
        EXPECT_EQ(m.Command2->PixelRect().left, c.innerWidth / 2 + 2);
        EXPECT_EQ(m.Command2->PixelRect().top, buttonTop);
      }
      if (c.iconLeft >= 0) {
        EXPECT_EQ(m.Image1->PixelRect().left, c.iconLeft);
        EXPECT_EQ(m.Image1->PixelRect().top, 30);
      }
      // The close button keeps to the right end of the caption bar.
      EXPECT_EQ(m.frame.Beenden->PixelRect(), (RECT{c.innerWidth - 23, 1, c.innerWidth - 2, 22}));
      click(c.okLeft >= 0 ? *m.Command1 : *m.Command2);
    });
    Mod_Global::ShowMessageBox(c.message, c.style, "");
  }
}

// While a caller offers to stop its boxes, the box shows the check between
// the message and the buttons; its tick reaches the caller, whichever way
// the box is closed.
TEST_F(MsgTest, CheckToStopTheCallersBoxes) {
  for (int language : {0, 1}) {
    Mod_Global::LanguageCode = language;
    for (bool tick : {false, true}) {
      const forms::BoxStop offer(true);
      answer<frmMsg>([&](frmMsg& m) {
        ASSERT_TRUE(m.Stop);
        EXPECT_TRUE(m.Stop->Visible());
        EXPECT_EQ(m.Stop->Caption(), language == 1 ? "Show &no more boxes of this page"
                                                   : "&Keine weiteren Meldungen dieser Seite anzeigen");
        EXPECT_GE(m.Stop->Top(), m.Label1->Top() + m.Label1->Height());
        EXPECT_LE(m.Stop->Top() + m.Stop->Height(), m.Command1->Top());
        if (tick) click(*m.Stop);
        click(tick ? *m.frame.Beenden : *m.Command1);
      });
      Mod_Global::ShowMessageBox("Die Datei ist keine Projektdatei.", 48, "Fehler beim Einlesen");
      EXPECT_EQ(offer.Asked(), tick);
    }
  }
  // Without the offer: no check, and a box's answer asks for nothing.
  const forms::BoxStop none(false);
  answer<frmMsg>([&](frmMsg& m) {
    EXPECT_FALSE(m.Stop);
    click(*m.Command1);
  });
  Mod_Global::ShowMessageBox("Hallo", 48, "");
  EXPECT_FALSE(none.Asked());
}

TEST_F(MsgTest, TitlesAndACallersPicture) {
  auto picture = pictures::Picture::FromImage(pictures::Image(20, 10, pictures::Argb(0, 128, 0)));
  for (int language : {0, 1}) {
    Mod_Global::LanguageCode = language;
    answer<frmMsg>([&](frmMsg& m) {
      EXPECT_EQ(m.frame.Label2->Caption(), "KEVOR Lomtra");
      click(*m.Command1);
    });
    Mod_Global::ShowMessageBox("x", 64, "");
  }
  // A question with a picture keeps Yes and No, and the picture replaces the icon.
  answer<frmMsg>([&](frmMsg& m) {
    EXPECT_EQ(m.frame.Label2->Caption(), "Frage");
    EXPECT_EQ(win::GetWindowText(m.hWnd()), "Frage") << "the desktop's name of the window";
    EXPECT_EQ(m.Image1->Picture(), picture);
    EXPECT_EQ(m.Image1->PixelRect().right - m.Image1->PixelRect().left, 20);
    EXPECT_TRUE(m.Command3->Visible());
    EXPECT_FALSE(m.Command1->Visible());
    click(*m.Command3);
  });
  EXPECT_EQ(Mod_Global::ShowMessageBox("Laden?", 36, "Frage", picture), Variant("6"));
  // With a picture and no style of its own the box still has room for it.
  answer<frmMsg>([&](frmMsg& m) {
    EXPECT_EQ(m.ScaleWidth(), 400);
    EXPECT_EQ(m.Label1->PixelRect().left, (400 - 40 - 100) / 2 + 40);
    click(*m.Command1);
  });
  EXPECT_EQ(Mod_Global::ShowMessageBox("Bild", 0, "", picture), Variant(int16_t(7)));
}

}  // namespace
}  // namespace kevor::test

namespace kevor::test {
namespace {

void Key(int vk) {
  win::InjectKey(vk, true);
  win::InjectKey(vk, false);
  win::DoEvents();
}

// Enter answers with the button that has the focus (the first one, or one
// reached with Tab); Escape closes the box, as its close symbol does.
TEST_F(MsgTest, EnterAndEscapeAnswerTheBoxes) {
  struct Case {
    int32_t style;
    std::vector<int> keys;
    Variant want;
  } cases[] = {
      {36, {win::VK_RETURN}, Variant("6")},
      {292, {win::VK_RETURN}, Variant("7")},
      {36, {win::VK_TAB, win::VK_RETURN}, Variant("7")},
      {36, {win::VK_ESCAPE}, Variant(int16_t(7))},
      {64, {win::VK_RETURN}, Variant()},
      {64, {win::VK_ESCAPE}, Variant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + ", " + std::to_string(c.keys.size()) + " keys");
    answer<frmMsg>([&](frmMsg&) {
      for (int vk : c.keys) Key(vk);
    });
    const Variant got = Mod_Global::ShowMessageBox("Weiter?", c.style, "Titel");
    EXPECT_EQ(got.type(), c.want.type());
    EXPECT_EQ(got, c.want);
  }
  struct InputCase {
    int key;
    const char* want;
  } inputs[] = {{win::VK_RETURN, "abc"}, {win::VK_ESCAPE, ""}};
  for (const auto& c : inputs) {
    answer<frmInputBox>([&](frmInputBox&) {
      for (char32_t ch : U"abc") win::InjectChar(ch);
      Key(c.key);
    });
    EXPECT_EQ(Mod_Global::ShowInputBox("Name:", "", "", 0), c.want) << "the text box has the focus; key " << c.key;
  }
}

// The copy of the message keeps all its lines in view whatever scrolls it
// (the wheel, Ctrl+End, a drag down), and Tab passes it by.
TEST_F(MsgTest, TheMessageTextKeepsItsFirstLineAndIsNoTabStop) {
  answer<frmMsg>([&](frmMsg& m) {
    ASSERT_EQ(m.Text1->LineCount(), 4);
    const HWND text = m.Text1->hWnd();
    win::InjectMouseWheel(-120, screenOf(text, POINT{20, 5}));
    win::DoEvents();
    EXPECT_EQ(m.Text1->TopLine(), 0) << "the wheel";
    drag(text, POINT{20, 5}, 0, 60);
    EXPECT_EQ(m.Text1->TopLine(), 0) << "a drag down";
    m.Text1->SetFocus();
    win::InjectKey(win::VK_CONTROL, true);
    Key(win::VK_END);
    win::InjectKey(win::VK_CONTROL, false);
    win::DoEvents();
    EXPECT_EQ(m.Text1->TopLine(), 0) << "Ctrl+End";
    m.Command3->SetFocus();
    for (int i = 0; i < 3; ++i) {
      Key(win::VK_TAB);
      EXPECT_NE(win::GetFocus(), text) << "Tab " << i;
    }
    click(*m.Command2);
  });
  Mod_Global::ShowMessageBox(Words(30), 36, "");
}

// The first box at start marks its focused button before any input; a box
// that a click brought does not (until the keyboard is used).
TEST_F(MsgTest, TheFirstBoxMarksItsFocusedButton) {
  for (bool first : {true, false}) {
    answer<frmMsg>([&](frmMsg& m) {
      EXPECT_EQ(m.KeyboardCues(), first);
      EXPECT_TRUE(HasFocus(m.Command3));
      click(*m.Command3);
    });
    EXPECT_EQ(Mod_Global::ShowMessageBox("Weiter?", 36, ""), Variant("6"));
  }
}

// The visible copy is a text box, which shows no tab: the lines with a tab
// form a table whose second column starts at one place, a blank right of the
// widest first column (its trailing blanks left out).
TEST_F(MsgTest, TabbedLinesShowAsATable) {
  answer<frmMsg>([&](frmMsg& m) {
    EXPECT_EQ(m.Text1->Text(), "Version:        1.25\r\nInstalliert am: 15.12.2026\r\nohne Tabulator\r\nGr\xC3\xB6\xC3\x9F"
                               "e:          1");
    click(*m.Command1);
  });
  Mod_Global::ShowMessageBox("Version:    \t1.25\r\nInstalliert am:\t15.12.2026\r\nohne Tabulator\r\nGr\xC3\xB6\xC3\x9F"
                             "e:\t1",
                             64, "");
}

// At the program's own font the second column lines up, as near as blanks
// allow, in both languages of the about text.
TEST_F(MsgTest, TheAboutTableLinesUpAtTheProgramsFont) {
  forms::Font::SetFaceOverride("");
  for (const char* text : {"INFO \xC3\x9C" "BER\r\n\r\nProgramm:    \t3D-Zimmerix\r\nVersion:     \t1.25\r\n"
                           "Installiert am:\t15.12.2026\r\nHomepage:    \thttp://www.zqb.example",
                           "ABOUT\r\n\r\nProgram:     \t3D-Zimmerix\r\nVersion:     \t1.25\r\n"
                           "Installed on:\t15.12.2026\r\nHomepage:    \thttp://www.zqb.example"}) {
    std::vector<double> starts;
    double blank = 0;
    answer<frmMsg>([&](frmMsg& m) {
      const std::string shown = m.Text1->Text();
      const auto width = [&](const std::string& t) {
        const win32::HDC dc = win::GetDC(m.Text1->hWnd());
        gdi::SelectObject(dc, m.Text1->GetFont()->Handle());
        win32::SIZE size{};
        EXPECT_TRUE(gdi::GetTextExtentPoint32(dc, t, &size));
        win::ReleaseDC(m.Text1->hWnd(), dc);
        return static_cast<double>(size.cx);
      };
      blank = width(" ");
      for (const char* value : {"3D-Zimmerix", "1.25", "15.12.2026", "http://"}) {
        const size_t at = shown.find(value);
        ASSERT_NE(at, std::string::npos) << value;
        const size_t line = shown.rfind('\n', at) + 1;
        starts.push_back(width(shown.substr(line, at - line)));
      }
      click(*m.Command1);
    });
    Mod_Global::ShowMessageBox(text, 64, "");
    ASSERT_EQ(starts.size(), 4u);
    ASSERT_GT(blank, 0);
    for (double x : starts) EXPECT_LE(std::abs(x - starts[0]), blank) << text;
  }
}

}  // namespace
}  // namespace kevor::test
