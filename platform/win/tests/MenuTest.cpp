/*
 * Tests popup menus of the emulated window system. A scripted responder chooses items of
 * TrackPopupMenu by id or by text, and the choice comes back either as the return value
 * (TPM_RETURNCMD) or as a WM_COMMAND posted to the owner. A grayed item or an id that no enabled
 * item has dismisses the menu with 0. A menu that no script covers goes to the unexpected-modal
 * handler. The query and edit calls are checked against the menu that build() makes.
 */
#include "WinFixture.h"

namespace wintest {
namespace {

class MenuTest : public WinTest {
 protected:
  // Builds a four-item menu: enabled "&Copy" with id 10, grayed "Paste" with id 11, a separator,
  // and a "Floors" pop-up whose one item has id 20. The tests rely on these ids and positions.
  HMENU build() {
    const HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 10, "&Copy");
    AppendMenu(m, MF_STRING | MF_GRAYED, 11, "Paste");
    AppendMenu(m, MF_SEPARATOR, 0, "");
    const HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 20, "Floor 1");
    AppendMenu(m, MF_POPUP, sub, "Floors");
    return m;
  }
};

TEST_F(MenuTest, ScriptedChoiceIsReturnedOrPostedAsCommand) {
  const HWND owner = top(0, 0, 100, 100);
  const HMENU m = build();
  ScriptedResponder script;
  script.install();
  // The expectations are used in order, one per TrackPopupMenu call. "Copy" matching the "&Copy"
  // item shows that the ampersand is left out of the compared text.
  script.expectMenuText("Copy").expectMenu(20).expectMenu(10);

  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 10);
  EXPECT_EQ(got(owner, WM_INITMENUPOPUP).size(), 1u);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 20) << "items of sub-menus count";
  // Without TPM_RETURNCMD the call returns TRUE and the choice arrives as a posted WM_COMMAND, so
  // DoEvents must run before the log shows it.
  EXPECT_EQ(TrackPopupMenu(m, 0, 10, 10, 0, owner, nullptr), TRUE);
  DoEvents();
  ASSERT_EQ(got(owner, WM_COMMAND).size(), 1u);
  EXPECT_EQ(got(owner, WM_COMMAND)[0].wParam, 10u);
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(MenuTest, GrayedSeparatorAndUnknownChoicesCountAsDismissed) {
  const HWND owner = top(0, 0, 100, 100);
  const HMENU m = build();
  ScriptedResponder script;
  script.install();
  // Id 11 is grayed, and neither 0xFFFFFFFF nor 99 is an enabled item's id, so each of the next
  // three calls returns 0.
  script.expectMenu(11).expectMenu(0xFFFFFFFFu).expectMenu(99);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EnableMenuItem(m, 11, MF_ENABLED);
  script.expectMenu(11);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 11);
}

TEST_F(MenuTest, UnexpectedMenuIsReportedAndDismissed) {
  std::vector<std::string> reports;
  SetUnexpectedModalHandler([&](const std::string& what) { reports.push_back(what); });
  const HWND owner = top(0, 0, 100, 100);
  // No ScriptedResponder is installed yet, so the menu goes to the handler set above and is
  // dismissed with 0.
  EXPECT_EQ(TrackPopupMenu(build(), TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EXPECT_EQ(reports.size(), 1u);
  ScriptedResponder script;
  script.install();
  // This text matches no item. The menu is still reported and dismissed, and the script also
  // records one failure.
  script.expectMenuText("Cut");
  EXPECT_EQ(TrackPopupMenu(build(), TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(script.failures().size(), 1u);
}

TEST_F(MenuTest, ItemsCanBeQueriedAndChanged) {
  const HMENU m = build();
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 10u);
  // Position 3 holds the "Floors" pop-up, which has no command id of its own.
  EXPECT_EQ(GetMenuItemID(m, 3), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuString(m, 20, MF_BYCOMMAND), "Floor 1");
  // CheckMenuItem returns the previous check state, which is 0 because the item was unchecked.
  EXPECT_EQ(CheckMenuItem(m, 10, MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(m, 10, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  const HMENU sub = GetSubMenu(m, 3);
  EXPECT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub)) << "deleting a sub-menu item destroys the sub-menu";
  EXPECT_TRUE(InsertMenu(m, 0, MF_BYPOSITION | MF_STRING, 5, "First"));
  EXPECT_EQ(GetMenuItemID(m, 0), 5u);
  EXPECT_TRUE(DestroyMenu(m));
  // Once the menu is destroyed, the count query gives -1 and edits fail.
  EXPECT_EQ(GetMenuItemCount(m), -1);
  EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
}

}  // namespace
}  // namespace wintest
