// Menu commands: what each title click and item does.
#include <algorithm>

#include "ZimFixture.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/shell/ShellExecute.h"
#include "shell/frmLanguage.h"
#include "shell/frmMain_Texts.h"
#include "shell/modPaths.h"

namespace zimtest {
namespace {


// Item 1 of bar 1 opens the portal. The browser takes the area of Shape1 in place of the 3D view,
// and the first open navigates to the search page with the client marker and the referer header.
TEST_F(ZimTest, PortalItemShowsTheBrowserAndNavigatesOnlyOnce) {
  Start("x.zuv");
  form->Menu_Click(1, 1);
  EXPECT_EQ(form->Browser->LocationURL(), form->settings().PortalAddress + "/index.php4?modul=201&pre=true&client=zimmerix");
  EXPECT_EQ(form->Browser->LastHeaders(), "Referer: zimmerix");
  EXPECT_FALSE(form->KV3D->Visible());
  EXPECT_TRUE(form->KVM(13)->Visible());
  EXPECT_TRUE(form->KVM(14)->Visible());
  EXPECT_EQ(form->Browser->PixelRect(), form->Shape1->PixelRect());
  // After the browser has gone elsewhere, leaving the portal and coming back keeps that page;
  // PortalOpened stays 1, so only the first portal click navigates.
  form->Browser->Navigate("http://elsewhere.example/");
  form->Menu_Click(1, 2);
  form->Menu_Click(1, 1);
  EXPECT_EQ(form->Browser->LocationURL(), "http://elsewhere.example/");
  EXPECT_EQ(form->PortalOpened, 1);
}

// Items 2 and 3 of bar 1 call the view's LoadFile and LoadURL, then set ShowPanorama. The log must
// hold just those two calls, and the start picture must be hidden.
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

// With no project open, an open that fails shows the start picture again,
// and so does the way back from a portal link that did not open; once a
// project is open, a failure leaves the view as it is.
TEST_F(ZimTest, AFailedOpenWithNoProjectShowsTheStartPicture) {
  Start();
  Fake3D::LoadFails() = true;
  // Both open items fail while no project is loaded.
  for (int item : {2, 3}) {
    form->Menu_Click(1, item);
    EXPECT_TRUE(form->KV3D->Visible());
    EXPECT_TRUE(form->Picture4->Visible()) << item;
  }
  // A failing portal link keeps the browser page in front, so the start picture stays hidden until
  // Navi[5] goes back to the view.
  form->OpenProjectLink("http://p/gone.zuv");
  EXPECT_FALSE(form->Picture4->Visible()) << "the page stays";
  form->Navi[5]->Click();
  EXPECT_TRUE(form->KV3D->Visible());
  EXPECT_TRUE(form->Picture4->Visible());

  // One successful open; every failure after it leaves the start picture hidden, also on the way
  // back.
  Fake3D::LoadFails() = false;
  form->Menu_Click(1, 2);
  EXPECT_FALSE(form->Picture4->Visible());
  Fake3D::LoadFails() = true;
  form->Menu_Click(1, 3);
  EXPECT_FALSE(form->Picture4->Visible());
  form->OpenProjectLink("http://p/gone.zuv");
  form->Navi[5]->Click();
  EXPECT_TRUE(form->KV3D->Visible());
  EXPECT_FALSE(form->Picture4->Visible());
}

// The notice is German for language 0 and 1 alike. Items 4 and 5 of bar 1 are refused in browser
// mode with no view call, and the box has no icon (0) and the program title.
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
    // Back in the 3D view through item 2, item 5 reaches the view as SaveAsFile.
    form->Menu_Click(1, 2);
    form->Menu_Click(1, 5);
    EXPECT_EQ(Fake3D::Log().back(), "SaveAsFile");
    // Each round unloads the window and releases the single-instance lock held since Start, so the
    // next round's Start begins fresh.
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

// Each bar/item pair maps to one view member, and each case checks that the log holds only that
// call.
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
  // Item 5 of bar 2 and item 0 of bar 9 fall outside the mapped items and must call nothing.
  form->Menu_Click(2, 5);
  form->Menu_Click(9, 0);
  EXPECT_TRUE(Fake3D::Log().empty());
}

// With the lists of bars 1 and 9 open, a real mouse press on bar 5's title must close both lists
// and open the object catalogue through ShowInsertObject.
TEST_F(ZimTest, TitleClicksCloseTheOtherListsAndObjectsOpenTheCatalogue) {
  Start();
  Bar(1).MenueShow();
  Bar(9).MenueShow();
  Fake3D::Log().clear();
  RECT r;
  win::GetWindowRect(form->KVM(5)->hWnd(), &r);
  win::InjectMouseButton(win::MouseButton::Left, true, POINT{r.left + 40, r.top + 10});
  win::InjectMouseButton(win::MouseButton::Left, false, POINT{r.left + 40, r.top + 10});
  // DoEvents delivers the injected press and release before the checks run.
  win::DoEvents();
  EXPECT_FALSE(Bar(1).ListShown());
  EXPECT_FALSE(Bar(9).ListShown());
  EXPECT_EQ(Fake3D::Log(), std::vector<std::string>{"ShowInsertObject"});
}

// A page that loads again and again (a reload loop, or one that fails each
// time) brings the browser to the front each time; an open list stays
// above it and takes the mouse.
TEST_F(ZimTest, AnOpenListStaysAbovePagesThatLoadAgain) {
  Start("x.zuv");
  form->Menu_Click(1, 1);
  form->Browser->NavigateComplete2("http://p/index.php4?modul=201&client=zimmerix");
  Bar(1).MenueShow();
  ASSERT_TRUE(Bar(1).ListShown());
  RECT list, page;
  win::GetWindowRect(Bar(1).ListBox()->hWnd(), &list);
  win::GetWindowRect(form->Browser->hWnd(), &page);
  // The list's last item, over the page.
  const POINT p{list.left + 10, list.bottom - 4};
  // The point must lie over the page, otherwise the check would not test the overlap.
  ASSERT_TRUE(p.y > page.top && p.x > page.left);
  // WindowFromPoint returns the topmost window at p; the list wins if that window is its own or
  // one of its children.
  const auto listOnTop = [&] {
    const HWND h = win::WindowFromPoint(p);
    return h == Bar(1).ListBox()->hWnd() || win::IsChild(Bar(1).ListBox()->hWnd(), h);
  };
  ASSERT_TRUE(listOnTop());
  // Three rounds of a completed load and a 500 error, each of which brings the browser forward.
  for (int i = 0; i < 3; ++i) {
    form->Browser->NavigateComplete2("http://p/index.php4?modul=201&client=zimmerix");
    EXPECT_TRUE(listOnTop()) << i;
    form->Browser->NavigateError("http://p/", 500);
    EXPECT_TRUE(listOnTop()) << i;
  }
  EXPECT_TRUE(Bar(1).ListShown());
}

// An item of UPDATE or HELP & INFO chosen with the mouse leaves the bar as
// small as its title: nothing of it stays over the tool bar below.
TEST_F(ZimTest, ChosenItemsOfTheRightBarsLeaveNoEmptyAreaBehind) {
  Start();
  for (const auto& [bar, call] : {std::pair{9, "UpdateTextures"}, {8, "ShowMessage(INFO"}}) {
    SCOPED_TRACE(bar);
    Bar(bar).MenueShow();
    ASSERT_TRUE(Bar(bar).ListShown());
    RECT title, list;
    win::GetWindowRect(Bar(bar).TitleBox()->hWnd(), &title);
    win::GetWindowRect(Bar(bar).ListBox()->hWnd(), &list);
    Fake3D::Log().clear();
    // Item 1 of UPDATE; the last item (About...) of HELP & INFO.
    const int y = bar == 9 ? list.top + 5 : list.bottom - 5;
    win::InjectMouseButton(win::MouseButton::Left, true, POINT{list.left + 20, y});
    win::InjectMouseButton(win::MouseButton::Left, false, POINT{list.left + 20, y});
    win::DoEvents();
    EXPECT_FALSE(Bar(bar).ListShown());
    RECT outer;
    win::GetWindowRect(form->KVM(bar)->hWnd(), &outer);
    // The bar's outer height equals its title box height, so no list area is left below.
    EXPECT_EQ(outer.bottom - outer.top, title.bottom - title.top);
    ASSERT_EQ(Fake3D::Log().size(), 1u);
    // rfind(call, 0) == 0 checks that the entry starts with call, since the info message carries
    // more text after it.
    EXPECT_EQ(Fake3D::Log()[0].rfind(call, 0), 0u) << Fake3D::Log()[0];
  }
}

// Under language 1 the program looks for eng_zimview.pdf. With only zimview.pdf present, the view
// shows the English missing-file message and nothing goes to the shell.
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
  // With the English file present, item 1 hands its full path to the shell, and item 2 opens the
  // homepage address.
  ASSERT_TRUE(winfs::WriteFileBytes(folder + "eng_zimview.pdf", "%PDF-1.4 help"));
  form->Menu_Click(8, 1);
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].file, folder + "eng_zimview.pdf");
  form->Menu_Click(8, 2);
  ASSERT_EQ(shell.calls().size(), 2u);
  EXPECT_EQ(shell.calls()[1].target, form->settings().HomepageAddress);
  // Removed so that later tests find no help files in the program folder.
  winfs::Kill(folder + "zimview.pdf");
  winfs::Kill(folder + "eng_zimview.pdf");
}

// Item 3 of bar 8 opens frmLanguage with the language in use preselected; under English that is
// Option1[1].
TEST_F(ZimTest, LanguageItemPreselectsTheLanguageInUseAndSwitchesEveryText) {
  Start({}, 1);
  ASSERT_EQ(Bar(1).GetCaption(), "FILE");
  // Continue as offered keeps English.
  forms::ExpectForm<zimview::frmLanguage>(script, [](zimview::frmLanguage& d) {
    EXPECT_TRUE(d.Option1[1]->Value());
    EXPECT_FALSE(d.Option1[0]->Value());
    // Hiding the dialog lets the menu handler go on and read the choice.
    d.Hide();
  });
  form->Menu_Click(8, 3);
  EXPECT_EQ(Bar(1).GetCaption(), "FILE");
  // The choice is stored, so lang.ini reads back 1.
  EXPECT_EQ(zimview::ReadLanguageSetting(), 1);
  forms::ExpectForm<zimview::frmLanguage>(script, [](zimview::frmLanguage& d) {
    d.Option1[0]->SetValue(true);
    d.Hide();
  });
  form->Menu_Click(8, 3);
  EXPECT_EQ(Bar(1).GetCaption(), "DATEI");
  // The combo lists switch language along with the bar titles.
  EXPECT_EQ(form->Combo4->List(1), "Draufsichts-Modus (\xC3\x9C" "bersicht)");
  EXPECT_EQ(zimview::ReadLanguageSetting(), 0);
}

// A language change speaks anew what the window shows: the tool boxes keep
// their entries (the view is not changed), the status bar the open project.
TEST_F(ZimTest, LanguageChangeKeepsTheToolBoxesTheViewAndTheProjectLine) {
  Start({}, 1);
  // Each tool box gets a selection that must survive the change.
  form->Combo1->SetListIndex(2);
  form->Combo2->SetListIndex(4);
  form->Combo3->SetListIndex(1);
  form->Combo4->SetListIndex(1);
  // A file-load event from the view puts the project path into the status bar (bar 7).
  View().Raise(Fake3D::evOnFileLoad, Variant("/srv/h/Haus.ZUV"));
  for (const int32_t language : {0, 1}) {
    SCOPED_TRACE(language);
    Fake3D::Log().clear();
    forms::ExpectForm<zimview::frmLanguage>(script, [language](zimview::frmLanguage& d) {
      d.Option1[language]->SetValue(true);
      d.Hide();
    });
    form->Menu_Click(8, 3);
    const auto& log = Fake3D::Log();
    // A language change sends the view exactly two calls: AppPath first, then SetLanguage with the
    // new code.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("AppPath=", 0), 0u);
    EXPECT_EQ(log[1], "SetLanguage=" + std::to_string(language));
    EXPECT_EQ(form->Combo1->ListIndex(), 2);
    // The selected entry keeps its index and takes its text from the new language's list.
    EXPECT_EQ(form->Combo1->Text(), zimview::Texts::ComboEntries(1, language == 1)[2]);
    EXPECT_EQ(form->Combo2->ListIndex(), 4);
    EXPECT_EQ(form->Combo3->ListIndex(), 1);
    EXPECT_EQ(form->Combo4->ListIndex(), 1);
    EXPECT_EQ(form->Combo4->Text(), zimview::Texts::ComboEntries(4, language == 1)[1]);
    EXPECT_EQ(Bar(7).GetCaption(), "/srv/h/Haus.ZUV");
    EXPECT_EQ(Bar(1).GetCaption(), language == 1 ? "FILE" : "DATEI");
  }
}

// The about text starts with a heading, the program name and version 1.25 in the language's own
// words. It also holds the homepage line and ends without a line break.
TEST_F(ZimTest, AboutTextSpeaksTheLanguageInUse) {
  const struct {
    int32_t language;
    const char* start;
  } cases[] = {
      {0, "INFO \xC3\x9C" "BER\r\n\r\nProgramm:    \t3D-Zimmerix\r\nVersion:     \t1.25\r\nInstalliert am:\t"},
      {1, "ABOUT\r\n\r\nProgram:     \t3D-Zimmerix\r\nVersion:     \t1.25\r\nInstalled on:\t"},
  };
  for (const auto& c : cases) {
    Start({}, c.language);
    const std::string text = form->AboutText();
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    EXPECT_NE(text.find("\r\nHomepage:    \t" + form->settings().HomepageAddress), std::string::npos);
    EXPECT_NE(text.back(), '\n');
    // Unloading and releasing the lock lets the next language start its own instance.
    form->Unload();
    form.reset();
    zimview::EndInstance();
  }
}

}  // namespace
}  // namespace zimtest
