// The main window: texts in both languages, the layout, the 3D view's
// events and the combo boxes, the shut-down.
#include <algorithm>

#include "ZimFixture.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/fs/Folders.h"
#include "platform/win/Window.h"
#include "shell/frmMain_Texts.h"

namespace zimtest {
namespace {

// Scans the whole fake view's log, so an entry counts however many calls came after it; the tests
// use this where the last entry is already taken by another check.
bool Has(const std::string& entry) {
  const auto& log = Fake3D::Log();
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// Copies the items in list order, from index 0 to ListCount() - 1, so a whole list can be compared
// in one EXPECT_EQ; an empty box gives an empty vector.
std::vector<std::string> Entries(const forms::ComboBox& box) {
  std::vector<std::string> out;
  for (int i = 0; i < box.ListCount(); ++i) out.push_back(box.List(i));
  return out;
}

// Runs four rounds that alternate German (0) and English (1): the first checks the texts as Start
// left them, and each later round rewrites the stored language and reloads the form.
TEST_F(ZimTest, TextsInBothLanguagesAndAfterSwitchingBackAndForth) {
  Start();
  const struct {
    int32_t language;
    const char* file;
    const char* status;
    const char* lastStep;
    const char* portalItem;
  } cases[] = {
      {0, "DATEI", "Noch kein Projekt geladen...", "Maximal", " - Projekt aus Onlinedatenbank"},
      {1, "FILE", "No project loaded ...", "Maximal", " - Project from Onlinedatabase "},
      {0, "DATEI", "Noch kein Projekt geladen...", "Maximal", " - Projekt aus Onlinedatenbank"},
      {1, "FILE", "No project loaded ...", "Maximal", " - Project from Onlinedatabase "},
  };
  // Round one skips the reload because Start has already stored language 0 and loaded the form; a
  // reload there would add a second SetLanguage and change the log's last entry checked below.
  bool first = true;
  for (const auto& c : cases) {
    if (!first) {
      WriteLanguage(c.language);
      form->Form_Load();  // as the language change from the menu does
    }
    first = false;
    // Code 1 is English; every other code in these cases is German.
    const bool en = c.language == 1;
    EXPECT_EQ(Bar(1).GetCaption(), c.file);
    EXPECT_EQ(Bar(7).GetCaption(), c.status);
    EXPECT_EQ(form->KVM(8)->ToolTipText(), en ? "Informations" : "");
    EXPECT_EQ(form->KVM(2)->ToolTipText(),
              en ? "Options for view, camerapositions and renderer" : "Ansichtsoptionen, Kamerapositionen und Renderer");
    // The same counts in every round show that a language change rebuilds each bar's items instead
    // of adding to them; adding again would turn Bar(1)'s 6 into 12.
    EXPECT_EQ(Bar(1).Count(), 6);
    EXPECT_EQ(Bar(2).Count(), 4);
    EXPECT_EQ(Bar(3).Count(), 3);
    EXPECT_EQ(Bar(4).Count(), 3);
    EXPECT_EQ(Bar(8).Count(), 4);
    EXPECT_EQ(Bar(9).Count(), 2);
    EXPECT_EQ(Entries(*form->Combo1), zimview::Texts::ComboEntries(1, en));
    EXPECT_EQ(Entries(*form->Combo2), zimview::Texts::ComboEntries(2, en));
    EXPECT_EQ(Entries(*form->Combo3), (std::vector<std::string>{"Opaque", "Transparent"}));
    EXPECT_EQ(form->Combo4->ListCount(), 2);
    // Combo1 has no selection after loading (-1), while Combo2 does.
    EXPECT_EQ(form->Combo1->ListIndex(), -1);
    EXPECT_EQ(form->Combo2->List(form->Combo2->ListIndex()), en ? "Minimal" : "Minimal");
    EXPECT_EQ(form->Combo2->List(4), c.lastStep);
    EXPECT_EQ(form->Combo3->ListIndex(), 0);
    EXPECT_EQ(form->Label1->Caption(), "ZQB \xE2\x80\xA2 3D-Zimmerix \xE2\x80\xA2 Version 1.25");
    EXPECT_EQ(form->Label2[4]->Caption(), en ? "Habitations" : "Wohnungen");
    // The category captions stand in one row, apart, inside their strip.
    std::vector<RECT> row;
    for (const auto& [i, label] : form->Label2) row.push_back(label->PixelRect());
    // After sorting by left edge, each caption must start strictly right of its left neighbour's
    // right edge, so two captions that merely touch also fail.
    std::sort(row.begin(), row.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    for (size_t i = 1; i < row.size(); ++i) EXPECT_GT(row[i].left, row[i - 1].right) << "caption " << i;
    // The last caption must end within Picture2's width, measured from the strip's own left edge.
    EXPECT_LE(row.back().right, form->Picture2->PixelRect().width());
    EXPECT_EQ(form->Navi[5]->ToolTipText(), en ? "Back to 3D-View" : "Zur\xC3\xBC" "ck zur 3D-Ansicht");
    EXPECT_EQ(form->Image1[1]->ToolTipText(), en ? "Quit" : "Programmfenster schlie\xC3\x9F" "en");
    EXPECT_EQ(form->Picture1->Visible(), en);
    // Loading ends with the step "Minimal"; a language change leaves the view's settings alone.
    EXPECT_EQ(Fake3D::Log().back(), &c == &cases[0] ? "WalkStep=1" : "SetLanguage=" + std::to_string(c.language));
    EXPECT_TRUE(Has("SetLanguage=" + std::to_string(c.language)));
    // Only a reload leaves the browser on about:blank; round one shows the start page instead.
    if (&c != &cases[0]) EXPECT_EQ(form->Browser->LocationURL(), "about:blank");
  }
  // The view is started exactly once over all four rounds, so a reload through Form_Load does not
  // start it again.
  EXPECT_EQ(std::count(Fake3D::Log().begin(), Fake3D::Log().end(), "Start"), 1);
}

TEST_F(ZimTest, EnglishStartPageGoesThroughTheTranslationService) {
  Start({}, 1);
  const auto& s = form->settings();
  std::string encoded;
  for (char ch : s.PortalAddress) encoded += ch == ':' ? "%3a" : ch == '/' ? "%2f" : std::string(1, ch);
  EXPECT_EQ(form->Browser->LocationURL(),
            s.TranslationServiceURL + "?lp=de_en&trurl=" + encoded + "%2findex.php4%3fmodul%3d200%26client%3dzimmerix");
}

TEST_F(ZimTest, LayoutFillsTheScreenAtTwoSizes) {
  Start();
  const struct {
    int w, h;
  } sizes[] = {{1024, 768}, {800, 600}};
  for (const auto& s : sizes) {
    win::SetScreenSize(s.w, s.h);
    form->Form_Resize();
    win::DoEvents();
    RECT outer;
    win::GetWindowRect(form->hWnd(), &outer);
    EXPECT_EQ(outer, (RECT{0, 0, s.w, s.h}));
    // The view's height is the screen height less 82 above it, 26 for the status bar and 4 more;
    // at 768 that gives 656, so the view spans y 82 to 738.
    const int H = s.h - 82 - 26 - 4;
    EXPECT_EQ(Rect(*form->KV3D), (RECT{3, 82, s.w - 3, 82 + H}));
    // Shape1 frames the view with one extra pixel on every side.
    EXPECT_EQ(Rect(*form->Shape1), (RECT{2, 81, s.w - 2, 83 + H}));
    EXPECT_EQ(Rect(*form->Browser), Rect(*form->Shape1));
    EXPECT_EQ(Rect(*form->KVM(7)), (RECT{0, s.h - 26, s.w, s.h}));
    // The status bar's title is 5 pixels wider than the screen.
    EXPECT_EQ(Bar(7).GetTitleWidth(), s.w + 5);
    EXPECT_EQ(Rect(*form->KVM(6)), (RECT{700, 26, s.w, 53}));
    EXPECT_EQ(Bar(6).GetTitleWidth(), s.w - 700);
    EXPECT_EQ(Rect(*form->KVM(10)).right, s.w);
    EXPECT_EQ(Rect(*form->KVM(13)), (RECT{100, 26, s.w, 53}));
    EXPECT_EQ(Rect(*form->KVM(14)), (RECT{0, 53, s.w, 80}));
    EXPECT_EQ(Rect(*form->Image1[1]).right, s.w - 2);
    EXPECT_EQ(Rect(*form->Image1[0]).right, Rect(*form->Image1[1]).left - 2);
    // KVM(13) spans x 100 to the right edge, so Picture3 ends 6 pixels short of that width,
    // measured from KVM(13)'s left.
    EXPECT_EQ(Rect(*form->Picture3).right, Rect(*form->KVM(13)).width() - 6);
    const RECT pic = Rect(*form->Picture4), frame = Rect(*form->Shape1);
    // Picture4 is centred in the frame; one pixel of difference is allowed for an odd remainder
    // when halving.
    EXPECT_LE(std::abs((pic.left - frame.left) - (frame.right - pic.right)), 1);
    EXPECT_LE(std::abs((pic.top - frame.top) - (frame.bottom - pic.bottom)), 1);
    // The first row keeps its design places.
    EXPECT_EQ(Rect(*form->KVM(9)), (RECT{600, 26, 700, 53}));
  }
}

// Image1[0] minimises; while the window is minimised the status bar must not be placed at the
// screen's bottom, and restoring places it again at 700 - 26 = 674.
TEST_F(ZimTest, MinimiseLeavesTheLayoutAndRestoringLaysItOutAnew) {
  Start();
  win::SetScreenSize(900, 700);
  form->Image1[0]->Click();
  EXPECT_TRUE(form->Minimised());
  EXPECT_NE(Rect(*form->KVM(7)).bottom, 700);
  win::ShowWindow(form->hWnd(), win::SW_RESTORE);
  win::DoEvents();
  EXPECT_FALSE(form->Minimised());
  EXPECT_EQ(Rect(*form->KVM(7)), (RECT{0, 674, 900, 700}));
}

// With the log cleared first, an empty log at the end shows that the view's events set the combo
// boxes and caption without sending any member back to the view.
TEST_F(ZimTest, ViewEventsSelectWithoutCallingBack) {
  Start();
  Fake3D::Log().clear();
  View().Raise(Fake3D::evOnEnableMoveMode, Variant::boolean(true));
  EXPECT_TRUE(form->Combo4->Visible());
  View().Raise(Fake3D::evOnSwitchToPanorama, Variant(int16_t(1)));
  EXPECT_EQ(form->Combo4->ListIndex(), 1);
  View().Raise(Fake3D::evOnNewMapMode, Variant(int32_t(2)));
  EXPECT_EQ(form->Combo1->ListIndex(), 2);
  // One style of path for a person however the project was named: the Linux path.
  const std::pair<std::string, std::string> names[] = {
      {"C:\\Projekte\\Haus.ZUV", (winfs::DriveRoot('C') / "Projekte" / "Haus.ZUV").string()},
      {"Z:\\srv\\h\\Haus.ZUV", "/srv/h/Haus.ZUV"},
      {"/srv/h/Haus.ZUV", "/srv/h/Haus.ZUV"},
      {"http://portal.example/p/Haus.emo", "http://portal.example/p/Haus.emo"}};
  // Each name goes through OnFileLoad: a C: path becomes the drive root's path, a Z: path the
  // matching Linux path, while Linux paths and web addresses are shown unchanged.
  for (const auto& [name, shown] : names) {
    View().Raise(Fake3D::evOnFileLoad, Variant(name));
    EXPECT_EQ(Bar(7).GetCaption(), shown) << name;
  }
  EXPECT_TRUE(Fake3D::Log().empty());
  View().Raise(Fake3D::evOnEnableMoveMode, Variant::boolean(false));
  EXPECT_FALSE(form->Combo4->Visible());

  // The user's choices are sent.
  form->Combo3->SetListIndex(1);
  form->Combo3->SetListIndex(0);
  form->Combo1->SetListIndex(1);
  EXPECT_EQ(Fake3D::Log(), (std::vector<std::string>{"UseMapTransparent=True", "UseMapTransparent=False", "UseMap=1"}));
  form->LoadFile("x.zuv");
  // Loading a file ends by switching the view to the panorama.
  EXPECT_EQ(Fake3D::Log().back(), "ShowPanorama=True");
}

// Three cases: answering No, answering Yes, and answering Yes when the view still keeps the
// project.
TEST_F(ZimTest, ClosingAsksOnceAndEndsUnlessTheViewKeepsTheProject) {
  struct Case {
    int answer;
    bool keeps;  // the view answers False (question closed, save cancelled or failed)
  };
  for (const Case c : {Case{forms::vbNo, false}, Case{forms::vbYes, false}, Case{forms::vbYes, true}}) {
    Start();
    Fake3D::Changed() = true;
    Fake3D::KeepsProject() = c.keeps;
    Fake3D::Log().clear();
    int asked = 0;
    // The scripted responder answers the one save question with the case's answer and counts how
    // often it is asked.
    forms::ExpectForm<forms::MsgBoxForm>(script, [&](forms::MsgBoxForm& box) {
      ++asked;
      box.Answer(c.answer);
    });
    form->Image1[1]->Click();
    win::DoEvents();
    EXPECT_EQ(asked, 1);
    // RenderAbort must come before the question; SaveAsFile is logged by the fake itself on Yes,
    // and Destroy only when the view gives the project up.
    std::vector<std::string> expected{"RenderAbort", "AskForSaving"};
    if (c.answer == forms::vbYes) expected.push_back("SaveAsFile");
    if (!c.keeps) expected.push_back("Destroy");
    EXPECT_EQ(Fake3D::Log(), expected);
    EXPECT_EQ(form->IsLoaded(), c.keeps);
    // The browser is stopped exactly once when the window closes, and not at all when it stays.
    EXPECT_EQ(form->Browser->Stops(), c.keeps ? 0 : 1);
    if (c.keeps) {
      // The window's close message (the desktop's close box) asks again.
      Fake3D::Changed() = Fake3D::KeepsProject() = false;
      win::SendMessage(form->hWnd(), win::WM_CLOSE, 0, 0);
      win::DoEvents();
      EXPECT_FALSE(form->IsLoaded());
    }
    // Ends each round's form and instance before the next Start; TearDown does this only once,
    // after the last round.
    form.reset();
    zimview::EndInstance();
  }
}

// A click on the form's background must hide an open menu list.
TEST_F(ZimTest, BackgroundClickClosesOpenMenuLists) {
  Start();
  Bar(1).MenueShow();
  ASSERT_TRUE(Bar(1).ListShown());
  form->Click();
  EXPECT_FALSE(Bar(1).ListShown());
}

}  // namespace
}  // namespace zimtest
