// Menu commands: what each title click and item does.
#include <algorithm>

#include "ZimFixture.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/shell/ShellExecute.h"
#include "shell/frmLanguage.h"
#include "shell/modPaths.h"

namespace zimtest {
namespace {


TEST_F(ZimTest, PortalItemShowsTheBrowserAndNavigatesOnlyOnce) {
  Start("x.zuv");
  form->Menu_Click(1, 1);
  EXPECT_EQ(form->Browser->LocationURL(), form->settings().PortalAddress + "/index.php4?modul=201&pre=true&client=zimmerix");
  EXPECT_EQ(form->Browser->LastHeaders(), "Referer: zimmerix");
  EXPECT_FALSE(form->KV3D->Visible());
  EXPECT_TRUE(form->KVM(13)->Visible());
  EXPECT_TRUE(form->KVM(14)->Visible());
  EXPECT_EQ(form->Browser->PixelRect(), form->Shape1->PixelRect());
  form->Browser->Navigate("http://elsewhere.example/");
  form->Menu_Click(1, 2);
  form->Menu_Click(1, 1);
  EXPECT_EQ(form->Browser->LocationURL(), "http://elsewhere.example/");
  EXPECT_EQ(form->PortalOpened, 1);
}

TEST_F(ZimTest, OpenItemsSwitchToTheViewAndSetThePanoramaFromTheBox) {
  Start();
  const struct {
    int item;
    const char* call;
  } cases[] = {{2, "LoadFile"}, {3, "LoadURL"}};
  for (const auto& c : cases) {
    Fake3D::Log().clear();
    form->Menu_Click(1, c.item);
    EXPECT_EQ(Fake3D::Log(), (std::vector<std::string>{c.call, "ShowPanorama=True"}));
    EXPECT_TRUE(form->KV3D->Visible());
    EXPECT_FALSE(form->Picture4->Visible());
  }
}

TEST_F(ZimTest, SavingInTheBrowserViewShowsTheGermanNoticeInBothLanguages) {
  for (int32_t language : {0, 1}) {
    Start({}, language);
    form->Menu_Click(1, 1);
    for (int item : {4, 5}) {
      std::string text, title;
      forms::ExpectForm<forms::MsgBoxForm>(script, [&](forms::MsgBoxForm& box) {
        text = box.Prompt();
        title = box.Caption();
        EXPECT_EQ(box.Icon(), 0);
        box.Answer(forms::vbOK);
      });
      Fake3D::Log().clear();
      form->Menu_Click(1, item);
      EXPECT_EQ(text, "Im Browsermodus ist diese Funktion nicht verf\xC3\xBCgbar!");
      EXPECT_EQ(title, "KEVOR 3D-Zimmerix");
      EXPECT_TRUE(Fake3D::Log().empty());
    }
    form->Menu_Click(1, 2);
    form->Menu_Click(1, 5);
    EXPECT_EQ(Fake3D::Log().back(), "SaveAsFile");
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

TEST_F(ZimTest, ItemsCallTheirViewMember) {
  Start();
  const struct {
    int bar, item;
    const char* call;
  } cases[] = {{2, 1, "ShowEditLensField"},  {2, 2, "ShowEditCamera"},       {2, 3, "ShowEditRoom"},
               {2, 4, "ShowRenderer"},       {3, 1, "ShowEditLightAngle"},   {3, 2, "ShowEditLightPower"},
               {3, 3, "ShowEditLightColor"}, {4, 1, "ShowEditColor"},        {4, 2, "ShowEditTransparency"},
               {4, 3, "ShowInsertTextur"},   {9, 1, "UpdateTextures"},       {9, 2, "UpdateObjects"}};
  for (const auto& c : cases) {
    Fake3D::Log().clear();
    form->Menu_Click(c.bar, c.item);
    EXPECT_EQ(Fake3D::Log(), std::vector<std::string>{c.call}) << c.bar << "/" << c.item;
  }
  Fake3D::Log().clear();
  form->Menu_Click(2, 5);
  form->Menu_Click(9, 0);
  EXPECT_TRUE(Fake3D::Log().empty());
}

TEST_F(ZimTest, TitleClicksCloseTheOtherListsAndObjectsOpenTheCatalogue) {
  Start();
  Bar(1).MenueShow();
  Bar(9).MenueShow();
  Fake3D::Log().clear();
  RECT r;
  win::GetWindowRect(form->KVM(5)->hWnd(), &r);
  win::InjectMouseButton(win::MouseButton::Left, true, POINT{r.left + 40, r.top + 10});
  win::InjectMouseButton(win::MouseButton::Left, false, POINT{r.left + 40, r.top + 10});
  win::DoEvents();
  EXPECT_FALSE(Bar(1).ListShown());
  EXPECT_FALSE(Bar(9).ListShown());
  EXPECT_EQ(Fake3D::Log(), std::vector<std::string>{"ShowInsertObject"});
}

TEST_F(ZimTest, HelpOpensTheFileOfTheLanguageOrSaysItIsMissing) {
  shellapi::ShellRecorder shell;
  Start({}, 1);
  const std::string folder = zimview::AddBackslash(zimview::ProgramFolder());
  // Only the German file, and long enough: English still misses its own.
  ASSERT_TRUE(winfs::WriteFileBytes(folder + "zimview.pdf", "%PDF-1.4 german help"));
  form->Menu_Click(8, 1);
  ASSERT_FALSE(Fake3D::Log().empty());
  EXPECT_EQ(Fake3D::Log().back().rfind("ShowMessage(The helpfile doesn't exist!", 0), 0u) << Fake3D::Log().back();
  EXPECT_TRUE(shell.calls().empty());
  ASSERT_TRUE(winfs::WriteFileBytes(folder + "eng_zimview.pdf", "%PDF-1.4 help"));
  form->Menu_Click(8, 1);
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].file, folder + "eng_zimview.pdf");
  form->Menu_Click(8, 2);
  ASSERT_EQ(shell.calls().size(), 2u);
  EXPECT_EQ(shell.calls()[1].target, form->settings().HomepageAddress);
  winfs::Kill(folder + "zimview.pdf");
  winfs::Kill(folder + "eng_zimview.pdf");
}

TEST_F(ZimTest, LanguageItemOffersGermanAndSwitchesEveryText) {
  Start({}, 1);
  ASSERT_EQ(Bar(1).GetCaption(), "FILE");
  forms::ExpectForm<zimview::frmLanguage>(script, [](zimview::frmLanguage& d) {
    EXPECT_TRUE(d.Option1[0]->Value());
    d.Hide();
  });
  form->Menu_Click(8, 3);
  EXPECT_EQ(Bar(1).GetCaption(), "DATEI");
  EXPECT_EQ(form->Combo4->List(1), "Draufsichts-Modus (\xC3\x9C" "bersicht)");
  EXPECT_EQ(zimview::ReadLanguageSetting(), 0);
}

TEST_F(ZimTest, AboutTextHasItsLinesInGermanInBothLanguages) {
  Start({}, 1);
  const std::string text = form->AboutText();
  EXPECT_EQ(text.rfind("INFO \xC3\x9C" "BER\r\n\r\nProgramm:    \t3D-Zimmerix\r\nVersion:     \t1.25\r\nInstalliert am:\t", 0), 0u)
      << text;
  EXPECT_NE(text.find("\r\nHomepage:    \t" + form->settings().HomepageAddress), std::string::npos);
  EXPECT_NE(text.back(), '\n');
}

}  // namespace
}  // namespace zimtest
