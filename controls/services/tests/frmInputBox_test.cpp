// The input box through ShowInputBox: what each way of leaving it returns,
// the length limit, titles and button texts in both languages.
#include "DialogFixture.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/services/frmInputBox.h"

namespace kevor::test {
namespace {

using InputBoxTest = DialogTest;

// Apply is Command3, Close is Command2, and the close symbol is the frame's Beenden button.
enum class Leave { Apply, Close, CloseSymbol };

// Only Apply returns the text: trimmed at both ends ("  45,5 " gives "45,5") with inner blanks
// kept. Close and the close symbol return "" whatever was typed.
TEST_F(InputBoxTest, ReturnsTheTrimmedTextOnlyWhenApplied) {
  struct Case {
    const char* text;
    Leave leave;
    const char* want;
  } cases[] = {
      {"  45,5 ", Leave::Apply, "45,5"}, {"   ", Leave::Apply, ""},    {"", Leave::Apply, ""},
      {"http://x", Leave::Close, ""},    {"abc", Leave::CloseSymbol, ""}, {"a  b", Leave::Apply, "a  b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The handler acts on the box while ShowInputBox is waiting for it to close.
    answer<frmInputBox>([&](frmInputBox& b) {
      b.Text1->SetText(c.text);
      click(c.leave == Leave::Apply ? *b.Command3 : c.leave == Leave::Close ? *b.Command2 : *b.frame.Beenden);
    });
    EXPECT_EQ(Mod_Global::ShowInputBox("Winkel:", "", "", 0), c.want);
  }
}

TEST_F(InputBoxTest, PromptDefaultTitleAndLanguage) {
  // Language 0 gives the German button captions and 1 the English ones. The prompt and the default
  // text show as passed, and an empty title shows the fixed default caption.
  for (int language : {0, 1}) {
    Mod_Global::LanguageCode = language;
    answer<frmInputBox>([&](frmInputBox& b) {
      EXPECT_EQ(b.Label1->Caption(), "Bitte URL eingeben:");
      EXPECT_EQ(b.Text1->Text(), "http://");
      EXPECT_EQ(b.frame.Label2->Caption(), "Lomtra© Logistik");
      EXPECT_EQ(captionOf(b.Command2), language ? "Close" : "Schließen");
      EXPECT_EQ(captionOf(b.Command3), language ? "Apply" : "Übernehmen");
      click(*b.Command3);
    });
    EXPECT_EQ(Mod_Global::ShowInputBox("Bitte URL eingeben:", "", "http://", 0), "http://");
  }
  // A given title replaces the default caption.
  answer<frmInputBox>([&](frmInputBox& b) {
    EXPECT_EQ(b.frame.Label2->Caption(), "Drehen");
    click(*b.Command2);
  });
  Mod_Global::ShowInputBox("", "Drehen", "", 0);
}

// Only limits from 1 to 255 take effect: 3 keeps "abc". Limits of 0, 256 and -1 leave typing
// unlimited, so all six letters stay.
TEST_F(InputBoxTest, MaximumLengthFromOneTo255LimitsTyping) {
  struct Case {
    int32_t max;
    const char* want;
  } cases[] = {{3, "abc"}, {255, "abcdef"}, {0, "abcdef"}, {256, "abcdef"}, {-1, "abcdef"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    answer<frmInputBox>([&](frmInputBox& b) {
      EXPECT_EQ(win::GetFocus(), b.Text1->hWnd()) << "typing goes into the text";
      // The literal's terminating zero is skipped, so exactly six characters are typed.
      for (char32_t ch : U"abcdef") if (ch) win::InjectChar(ch);
      win::DoEvents();
      click(*b.Command3);
    });
    EXPECT_EQ(Mod_Global::ShowInputBox("?", "", "", c.max), c.want);
  }
}

}  // namespace
}  // namespace kevor::test

namespace kevor::test {
namespace {

// Sizes are in twips at 15 per pixel. Left is (15360 - 5790) / 2 = 4785, which centres the box on
// a screen 1024 pixels wide.
TEST_F(InputBoxTest, DesignInPixelsCentredOnTheScreen) {
  answer<frmInputBox>([&](frmInputBox& b) {
    EXPECT_EQ(b.Width(), 5790);
    EXPECT_EQ(b.Height(), 2160);
    EXPECT_EQ(b.Left(), (1024 * 15 - 5790) / 2);
    EXPECT_EQ(b.frame.Picture1->PixelRect(), (RECT{0, 0, 380, 25}));
    EXPECT_EQ(b.frame.Beenden->PixelRect(), (RECT{363, 1, 384, 22}));
    EXPECT_EQ(b.Label1->PixelRect(), (RECT{6, 30, 275, 93}));
    EXPECT_EQ(b.Text1->PixelRect(), (RECT{5, 87, 381, 109}));
    EXPECT_EQ(b.Command2->PixelRect(), (RECT{180, 115, 280, 140}));
    EXPECT_EQ(b.Command3->PixelRect(), (RECT{282, 115, 382, 140}));
    click(*b.Command2);
  });
  Mod_Global::ShowInputBox("?", "", "", 0);
}

}  // namespace
}  // namespace kevor::test
