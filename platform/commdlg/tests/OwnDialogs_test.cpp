// Our own file and colour dialogs, shown through the real modal loop and
// answered by a scripted responder with injected input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/commdlg/ColorDialog.h"
#include "platform/commdlg/CommDlg.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/commdlg/NewFolderDialog.h"
#include "platform/forms/Framework.h"
#include "platform/gdi/Gdi.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/win/WindowSystem.h"

namespace commdlg {
namespace {

using namespace std::string_literals;

class OwnDialogsTest : public ::testing::Test {
 protected:
  // Each test starts from a reset framework, so no windows carry over. Here an unexpected modal
  // window fails the test. A test font face is set for layout and cleared in TearDown, and the
  // responder is installed to answer the expected modal forms.
  void SetUp() override {
    forms::ResetFramework();
    win::SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    script.install();
    // Each test starts with C:\Projekte holding the folder Unter and four files: two zuv files
    // spelled in different case, a bmp, and a dot file that listings leave out.
    ASSERT_TRUE(winfs::CreatePrivateFolder(winfs::ToLinux("C:\\Projekte\\Unter")));
    for (const char* f : {"C:\\Projekte\\a.zuv", "C:\\Projekte\\B.ZUV", "C:\\Projekte\\c.bmp", "C:\\Projekte\\.hidden"})
      ASSERT_TRUE(winfs::WriteFileBytes(f, "x"));
  }
  void TearDown() override {
    // Every act queued with answer() must have been used by the end of the test.
    EXPECT_EQ(script.pending(), 0u);
    forms::ResetFramework();
    forms::Font::SetFaceOverride("");
  }

  // The next modal window is a dialog of type D; `act` answers it.
  template <class D>
  void answer(std::function<void(D&)> act) {
    // Only registers act with the responder. It runs when the code under test next shows a modal
    // form of type D.
    forms::ExpectForm<D>(script, std::move(act));
  }

  // The client point is turned into screen coordinates and a press and release are injected, twice
  // for a double click. DoEvents lets the dialog handle the input before the caller checks
  // anything.
  static void clickAt(HWND h, POINT p, bool twice = false) {
    win::ClientToScreen(h, &p);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
      win::InjectMouseButton(win::MouseButton::Left, true, p);
      win::InjectMouseButton(win::MouseButton::Left, false, p);
    }
    win::DoEvents();
  }
  static void clickRow(ListPane& list, int row, bool twice = false) {
    // The click lands ten pixels from the left and two pixels into the given row.
    clickAt(list.hWnd(), POINT{10, row * list.RowHeight() + 2}, twice);
  }
  static void click(forms::Control& c) { clickAt(c.hWnd(), POINT{4, 4}); }

  // Records start in "c:\projekte" in lower case, which the dialog should show as spelled on disk.
  static OPENFILENAME Record(const std::string& filter, DWORD flags) {
    OPENFILENAME o;
    o.lStructSize = kOpenFileNameSize;
    o.lpstrFilter = filter;
    o.lpstrInitialDir = "c:\\projekte";
    o.nMaxFile = 260;
    o.Flags = flags;
    return o;
  }

  // Members are built in declaration order and destroyed in reverse, so the user base outlives the
  // responder.
  winfs::ScopedUserBase base;
  win::ScriptedResponder script;
};

// The buttons' captions fit them whole with the dialog's own font, in
// both languages and both kinds of dialog.
TEST_F(OwnDialogsTest, ButtonCaptionsFitTheirButtons) {
  // Clearing the override measures with the dialog's own font instead of the test face.
  forms::Font::SetFaceOverride("");
  for (const auto language : {DialogLanguage::English, DialogLanguage::German})
    for (const bool save : {false, true}) {
      SCOPED_TRACE(testing::Message() << (language == DialogLanguage::German ? "German" : "English")
                                      << (save ? " save" : " open"));
      SetDialogLanguage(language);
      answer<FileDialog>([&](FileDialog& d) {
        // Each caption's width plus six pixels must fit within its button's pixel width.
        for (const auto& button : {d.UpButton(), d.NewFolderButton(), d.OkButton(), d.CancelButton()}) {
          // The button's font is selected into a borrowed device context for measuring, and the
          // context is released afterwards.
          const HDC dc = win::GetDC(button->hWnd());
          gdi::SelectObject(dc, button->GetFont()->Handle());
          SIZE text{};
          ASSERT_TRUE(gdi::GetTextExtentPoint32(dc, button->Caption(), &text));
          win::ReleaseDC(button->hWnd(), dc);
          EXPECT_LE(text.cx + 6, button->PixelRect().width()) << button->Caption();
        }
        // Cancelling ends each dialog so the loop can show the next one.
        d.Cancel();
      });
      OPENFILENAME o = Record("Projekte\0*.zuv\0"s, 0);
      // Each language and kind shows one dialog, answered by the act queued just above.
      EXPECT_FALSE(save ? GetSaveFileName(&o) : GetOpenFileName(&o));
    }
  // The dialog language is global, so it is set back for later tests.
  SetDialogLanguage(DialogLanguage::English);
}

TEST_F(OwnDialogsTest, OpenListsTheFolderAndTakesAClickedFile) {
  answer<FileDialog>([&](FileDialog& d) {
    EXPECT_EQ(d.Caption(), "Open");
    EXPECT_EQ(d.Folder(), "C:\\Projekte") << "spelled as on disk";
    EXPECT_EQ(d.FolderList()->Items(), (std::vector<std::string>{"..", "Unter"}));
    EXPECT_EQ(d.FileList()->Items(), (std::vector<std::string>{"a.zuv", "B.ZUV"})) << "filtered, hidden left out";
    // Row 1 holds B.ZUV, and a click copies its name into the name box.
    clickRow(*d.FileList(), 1);
    EXPECT_EQ(d.NameBox()->Text(), "B.ZUV");
    click(*d.OkButton());
  });
  OPENFILENAME o = Record("Projekte\0*.zuv\0Bilder\0*.bmp\0"s, OFN_FILEMUSTEXIST);
  ASSERT_TRUE(GetOpenFileName(&o));
  EXPECT_EQ(o.lpstrFile, "C:\\Projekte\\B.ZUV\0"s);
  // The first filter stayed in use, so index 1 comes back.
  EXPECT_EQ(o.nFilterIndex, 1u);
}

TEST_F(OwnDialogsTest, FoldersPatternsAndFiltersChangeWhatIsListed) {
  answer<FileDialog>([&](FileDialog& d) {
    // A double click on row 1, Unter, opens it. Row 0 of the subfolder is "..", which leads back.
    clickRow(*d.FolderList(), 1, true);
    EXPECT_EQ(d.Folder(), "C:\\Projekte\\Unter");
    EXPECT_TRUE(d.FileList()->Items().empty());
    clickRow(*d.FolderList(), 0, true);
    EXPECT_EQ(d.Folder(), "C:\\Projekte");

    // A typed pattern, when accepted, changes the listing instead of ending the dialog. "*.BMP"
    // still matches "c.bmp".
    d.NameBox()->SetText("*.BMP");
    d.Accept();
    EXPECT_EQ(d.FileList()->Items(), (std::vector<std::string>{"c.bmp"}));

    // The type button opens a menu in which the responder picks Alle, the second filter. Its "*.*"
    // lists a.zuv, B.ZUV and c.bmp but not the dot file.
    script.expectMenuText("Alle");
    click(*d.TypeButton());
    EXPECT_EQ(d.FilterIndex(), 2u);
    EXPECT_EQ(d.FileList()->Items().size(), 3u);

    // A typed name that matches a folder in any case opens that folder.
    d.NameBox()->SetText("unter");
    d.Accept();
    EXPECT_EQ(d.Folder(), "C:\\Projekte\\Unter") << "a typed folder is opened";
    d.Cancel();
  });
  OPENFILENAME o = Record("Projekte\0*.zuv\0Alle\0*.*\0"s, 0);
  // Cancelling returns FALSE with no extended error.
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// The dialog shows the program's paths, never where a drive lies on the
// disk; a drive's root is a root, with the other drives a step away and
// the system's own folders left out.
TEST_F(OwnDialogsTest, StartsAtHomeShowsProgramPathsAndAnswersWithTheSpellingOnDisk) {
  // A home folder is created, along with two folders that the root listing must leave out.
  ASSERT_TRUE(winfs::CreatePrivateFolder(winfs::ToLinux("C:\\Home\\Me")));
  for (const char* system : {"C:\\WINDOWS\\SYSTEM32", "C:\\work\\KV3DTMP-1-1"})
    ASSERT_TRUE(winfs::CreatePrivateFolder(winfs::ToLinux(system)));
  // HOME is kept and then pointed at the Linux place of C:\Home\Me. At the end it is restored, or
  // unset again if it was unset before.
  const char* oldHome = std::getenv("HOME");
  const std::string keep = oldHome ? oldHome : "";
  setenv("HOME", winfs::ToLinux("C:\\Home\\Me").c_str(), 1);
  SetDialogLanguage(DialogLanguage::German);
  answer<FileDialog>([&](FileDialog& d) {
    EXPECT_EQ(d.Caption(), "Öffnen");
    EXPECT_EQ(d.Folder(), "C:\\Home\\Me") << "the user's home folder";
    EXPECT_EQ(d.LookIn()->Text(), "C:\\Home\\Me");
    // Two steps up from C:\Home\Me reach the drive root, and a third step stays there.
    click(*d.UpButton());
    click(*d.UpButton());
    EXPECT_EQ(d.Folder(), "C:\\");
    EXPECT_EQ(d.LookIn()->Text(), "C:\\");
    click(*d.UpButton());
    EXPECT_EQ(d.Folder(), "C:\\") << "a drive's root is a root";
    const std::vector<std::string> roots = d.FolderList()->Items();
    EXPECT_EQ(roots, (std::vector<std::string>{"Home", "Projekte", "Z:\\"}))
        << "no way up, no system folders, the disk behind the drive's own folders";
    // Listing the drives makes none: only those whose folder exists are listed.
    EXPECT_FALSE(std::filesystem::exists(winfs::DriveRoot('D')));
    // The list may hold more folders than it shows: choose by keyboard.
    d.FolderList()->SetFocus();
    // Row 2 is "Z:\". Return with the folder list focused opens the selected entry.
    d.FolderList()->Select(2);
    win::InjectKey(win::VK_RETURN, true);
    win::InjectKey(win::VK_RETURN, false);
    win::DoEvents();
    EXPECT_EQ(d.Folder(), "Z:\\");
    EXPECT_EQ(d.LookIn()->Text(), "Z:\\");
    const auto& disk = d.FolderList()->Items();
    // At "Z:\" the disk's own folders are listed, with "C:\" as the way back and no ".." entry.
    EXPECT_NE(std::find(disk.begin(), disk.end(), "usr"), disk.end());
    EXPECT_NE(std::find(disk.begin(), disk.end(), "C:\\"), disk.end()) << "and back to the drive";
    EXPECT_EQ(std::find(disk.begin(), disk.end(), ".."), disk.end());
    // The path and name are given in lower case. The answer should still come back spelled as on
    // disk, since b.zuv matches B.ZUV.
    d.OpenFolder("C:\\projekte");
    d.NameBox()->SetText("b.zuv");
    d.NameBox()->SetFocus();
    win::InjectKey(win::VK_RETURN, true);
    win::InjectKey(win::VK_RETURN, false);
    win::DoEvents();
  });
  OPENFILENAME o = Record("Projekte\0*.zuv\0"s, OFN_FILEMUSTEXIST);
  // With no initial folder, the dialog starts in HOME.
  o.lpstrInitialDir.clear();
  EXPECT_TRUE(GetOpenFileName(&o));
  EXPECT_EQ(o.lpstrFile, "C:\\Projekte\\B.ZUV\0"s) << "as the file is spelled on disk";

  // Escape cancels from any field, the folder list too.
  answer<FileDialog>([&](FileDialog& d) {
    // Escape cancels even with the focus in the folder list.
    d.FolderList()->SetFocus();
    win::InjectKey(win::VK_ESCAPE, true);
    win::InjectKey(win::VK_ESCAPE, false);
    win::DoEvents();
  });
  EXPECT_FALSE(GetOpenFileName(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  SetDialogLanguage(DialogLanguage::English);
  if (oldHome) setenv("HOME", keep.c_str(), 1);
  else unsetenv("HOME");
}

// What a window shows at a client point, after pending paints.
COLORREF Shown(HWND h, int x, int y) {
  // UpdateWindow and DoEvents flush pending paints, so the surface shows the current state.
  win::UpdateWindow(h);
  win::DoEvents();
  return win::GetWindowSurface(h)->GetPixel(x + 2, y + 2);  // inside the 2-pixel client edge
}

// A list with the focus shows the dotted mark on the selected row, or on the
// first row while none is selected, once the keyboard is in use.
TEST_F(OwnDialogsTest, ListsWithTheFocusShowTheFocusMark) {
  const COLORREF window = gdi::GetSysColor(gdi::COLOR_WINDOW), highlight = gdi::GetSysColor(gdi::COLOR_HIGHLIGHT);
  // XOR with 0x00FFFFFF inverts each of red, green and blue. An inverted pixel next to a plain one
  // shows the dotted mark.
  const auto inverse = [](COLORREF c) { return c ^ 0x00FFFFFFu; };
  answer<FileDialog>([&](FileDialog& d) {
    ListPane& files = *d.FileList();
    ListPane& folders = *d.FolderList();
    // Rows start at y 0, so the second row begins one row height down.
    const int y = files.RowHeight();  // the second row
    files.SetFocus();
    // Two Down presses: the first selects row 0 and the second row 1, as the assertion expects.
    win::InjectKey(win::VK_DOWN, true);
    win::InjectKey(win::VK_DOWN, false);
    win::InjectKey(win::VK_DOWN, true);
    win::InjectKey(win::VK_DOWN, false);
    win::DoEvents();
    ASSERT_EQ(files.Selected(), 1);
    EXPECT_EQ(Shown(files.hWnd(), 0, y), inverse(highlight)) << "the mark's corner on the selected row";
    EXPECT_EQ(Shown(files.hWnd(), 1, y), highlight) << "dotted";
    EXPECT_EQ(Shown(files.hWnd(), 0, 0), window) << "no mark on the other rows";

    folders.SetFocus();
    ASSERT_EQ(folders.Selected(), -1);
    EXPECT_EQ(Shown(folders.hWnd(), 0, 0), inverse(window)) << "nothing selected: the first row";
    EXPECT_EQ(Shown(files.hWnd(), 0, y), highlight) << "gone with the focus";
    d.Cancel();
  });
  OPENFILENAME o = Record("P\0*.zuv\0"s, 0);
  EXPECT_FALSE(GetOpenFileName(&o));
}

TEST_F(OwnDialogsTest, FlagsAreCheckedBeforeTheDialogEnds) {
  answer<FileDialog>([&](FileDialog& d) {
    // Three bad names in turn: a missing file, a path under a missing folder, and a name with "<".
    // Each should leave a message and keep the dialog open.
    d.NameBox()->SetText("fehlt.zuv");
    d.Accept();
    EXPECT_NE(d.StatusText().find("not found"), std::string::npos);
    d.NameBox()->SetText("X:\\nirgends\\a.zuv");
    d.Accept();
    EXPECT_NE(d.StatusText().find("does not exist"), std::string::npos);
    d.NameBox()->SetText("a<b.zuv");
    d.Accept();
    EXPECT_NE(d.StatusText().find("not valid"), std::string::npos);
    EXPECT_TRUE(d.Visible());
    d.Cancel();
  });
  OPENFILENAME o = Record("P\0*.zuv\0"s, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  EXPECT_FALSE(GetOpenFileName(&o));

  // Saving over a file asks once; the default extension is added.
  answer<FileDialog>([&](FileDialog& d) {
    EXPECT_EQ(d.OkButton()->Caption(), "Save");
    // With the default extension, "a" names the existing a.zuv. The first accept only asks, and
    // the second confirms.
    d.NameBox()->SetText("a");
    d.Accept();
    EXPECT_NE(d.StatusText().find("already exists"), std::string::npos);
    EXPECT_TRUE(d.Visible());
    d.Accept();
  });
  OPENFILENAME s = Record("P\0*.zuv\0"s, 3086);
  // The default extension zuv is what turns the typed "a" into a.zuv.
  s.lpstrDefExt = "zuv";
  ASSERT_TRUE(GetSaveFileName(&s));
  EXPECT_EQ(s.lpstrFile, "C:\\Projekte\\a.zuv\0"s);
}

// A save dialog makes folders: by its button, which asks for the name, and
// for a typed path whose last folder is not there yet, when Save is chosen
// again after the dialog said so. A message in the dialog goes with the
// next action.
TEST_F(OwnDialogsTest, SaveMakesANewFolderByItsButtonOrForATypedPath) {
  answer<FileDialog>([&](FileDialog& d) {
    // This is queued inside the file dialog's act, so it answers the new-folder dialog that the
    // button click below opens.
    answer<NewFolderDialog>([&](NewFolderDialog& n) {
      EXPECT_EQ(n.NameBox()->Text(), "New folder");
      // The bad names are one with "|", "..", and "unter", which exists as Unter. Each should keep
      // the dialog open with a message.
      for (const auto& [name, says] : {std::pair{"a|b", "cannot have"}, {"..", "cannot have"}, {"unter", "already exists"}}) {
        n.NameBox()->SetText(name);
        n.Accept();
        EXPECT_NE(n.StatusText().find(says), std::string::npos) << name;
        EXPECT_TRUE(n.Visible());
      }
      // Changing the text clears the last message, as the empty status shows.
      n.NameBox()->SetText("Haus");
      EXPECT_EQ(n.StatusText(), "");
      click(*n.OkButton());
    });
    click(*d.NewFolderButton());
    EXPECT_EQ(d.Folder(), "C:\\Projekte\\Haus") << "the new folder is opened";
    d.NameBox()->SetText("MyHouse.ZUV");
    d.Accept();
  });
  OPENFILENAME o = Record("P\0*.zuv\0"s, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
  ASSERT_TRUE(GetSaveFileName(&o));
  EXPECT_EQ(o.lpstrFile, "C:\\Projekte\\Haus\\MyHouse.ZUV\0"s);
  EXPECT_TRUE(winfs::FolderExists("C:\\Projekte\\Haus"));

  answer<FileDialog>([&](FileDialog& d) {
    // Asked in the dialog; "Up one level" takes the question and its message away.
    d.NameBox()->SetText("Nein/x.zuv");
    // A first save into a missing folder only asks. Nothing is made yet.
    d.Accept();
    EXPECT_NE(d.StatusText().find("does not exist yet"), std::string::npos);
    EXPECT_FALSE(winfs::FolderExists("C:\\Projekte\\Nein"));
    // The Up click drops the pending question, so the same name has to be asked about again.
    click(*d.UpButton());
    EXPECT_EQ(d.StatusText(), "");
    d.OpenFolder("C:\\Projekte");
    // Back in C:\Projekte, this accept asks about Nein once more.
    d.NameBox()->SetText("Nein/x.zuv");
    d.Accept();
    // A different name drops that question. The next accept asks about NewFolder, and the one
    // after that makes it.
    d.NameBox()->SetText("NewFolder/MyHouse.ZUV");  // another name: asked anew
    EXPECT_EQ(d.StatusText(), "");
    d.Accept();
    EXPECT_TRUE(d.Visible());
    d.Accept();  // Save again: made, and the save goes into it
  });
  OPENFILENAME t = Record("P\0*.zuv\0"s, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
  ASSERT_TRUE(GetSaveFileName(&t));
  EXPECT_EQ(t.lpstrFile, "C:\\Projekte\\NewFolder\\MyHouse.ZUV\0"s);
  EXPECT_TRUE(winfs::FolderExists("C:\\Projekte\\NewFolder"));
  // Nein was asked about but never confirmed, so it must not exist.
  EXPECT_FALSE(winfs::FolderExists("C:\\Projekte\\Nein"));
}

TEST_F(OwnDialogsTest, ProposedFullPathStartsInItsFolder) {
  answer<FileDialog>([&](FileDialog& d) {
    // The initial folder does not exist, so the dialog starts in the proposal's folder, spelled as
    // on disk. With the focus in the name box, Return confirms.
    EXPECT_EQ(d.Folder(), "C:\\Projekte\\Unter");
    EXPECT_EQ(d.NameBox()->Text(), "neu.zuv");
    EXPECT_EQ(win::GetFocus(), d.NameBox()->hWnd());
    win::InjectKey(win::VK_RETURN, true);
    win::InjectKey(win::VK_RETURN, false);
  });
  OPENFILENAME o = Record("P\0*.zuv\0"s, 0);
  o.lpstrInitialDir = "c:\\gibt es nicht";
  o.lpstrFile = "c:\\projekte\\unter\\neu.zuv";
  ASSERT_TRUE(GetSaveFileName(&o));
  EXPECT_EQ(o.lpstrFile, "C:\\Projekte\\Unter\\neu.zuv\0"s);
}

TEST_F(OwnDialogsTest, ColourDialogPicksDefinesAndKeepsCustomColours) {
  std::array<COLORREF, 16> custom{};
  CHOOSECOLOR cc;
  cc.lStructSize = kChooseColorSize;
  cc.lpCustColors = &custom;
  // A start colour is given, but with flags 0 the dialog should preselect nothing.
  cc.rgbResult = BasicColors()[9];

  answer<ColorDialog>([&](ColorDialog& d) {
    EXPECT_EQ(d.Current(), 0u) << "flags 0: nothing preselected";
    EXPECT_FALSE(d.Unfolded());
    // A click at the centre of swatch 12 picks basic colour 12.
    clickAt(d.BasicGrid()->hWnd(), d.BasicGrid()->CenterOf(12));
    EXPECT_EQ(d.Current(), BasicColors()[12]);
    click(*d.OkButton());
  });
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, BasicColors()[12]);

  cc.Flags = CC_RGBINIT;
  answer<ColorDialog>([&](ColorDialog& d) {
    // CC_RGBINIT starts on rgbResult, which holds basic colour 12 from the first run.
    EXPECT_EQ(d.BasicGrid()->Selected(), 12);
    click(*d.DefineButton());
    EXPECT_TRUE(d.Unfolded());
    d.SetRgb(1, 2, 3);
    EXPECT_EQ(d.Current(), RGB(1, 2, 3));
    // A blue part of 300 leaves the current colour as it was.
    d.SetRgb(1, 2, 300);
    EXPECT_EQ(d.Current(), RGB(1, 2, 3)) << "a part beyond 255 is not taken";
    d.SetRgb(1, 2, 3);
    // With no custom slot picked, the colour should land in slot 0, and Confirm writes the custom
    // colours back into the caller's array.
    d.AddToCustom();
    d.Confirm();
  });
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  EXPECT_EQ(custom[0], RGB(1, 2, 3));

  // With both full-open flags set, the area stays folded and the define button is disabled.
  cc.Flags = CC_FULLOPEN | CC_PREVENTFULLOPEN;
  answer<ColorDialog>([&](ColorDialog& d) {
    EXPECT_FALSE(d.Unfolded());
    EXPECT_FALSE(d.DefineButton()->Enabled());
    d.PickCustom(0);
    d.AddToCustom();  // into the slot picked
    click(*d.CancelButton());
  });
  // A cancel keeps the result from the second run.
  EXPECT_FALSE(ChooseColor(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
}

}  // namespace
}  // namespace commdlg
