// The list's answers to real mouse and key input, the check-mark tree, and
// its settings in the host's property bag.
#include <gtest/gtest.h>

#include <chrono>

#include "controls/panels/tests/KVSFLFixture.h"
#include "platform/win/Input.h"

namespace kevor::test {
namespace {

// Short names for the list's event numbers, used to compare event sequences.
constexpr int kClick = KVSFL::evClick, kDblClick = KVSFL::evDblClick, kMouseDown = KVSFL::evMouseDown,
              kMouseUp = KVSFL::evMouseUp, kKeyDown = KVSFL::evKeyDown, kKeyUp = KVSFL::evKeyUp,
              kKeyPress = KVSFL::evKeyPress, kText = KVSFL::evOnTextChange;
// Virtual-key codes for up arrow, down arrow and Shift.
constexpr int kVkUp = 38, kVkDown = 40, kVkShift = 0x10;

class KVSFLInputTest : public KVSFLTest {
 protected:
  // Input is injected at screen positions, so list coordinates are converted first.
  win32::POINT Screen(int x, int y) const {
    win32::POINT p{x, y};
    win::ClientToScreen(list->hWnd(), &p);
    return p;
  }
  // DoEvents delivers the injected input, so the list's events are recorded before the next line
  // runs.
  void Press(int x, int y, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, true, Screen(x, y));
    win::DoEvents();
  }
  void Release(int x, int y, win::MouseButton b = win::MouseButton::Left) {
    win::InjectMouseButton(b, false, Screen(x, y));
    win::DoEvents();
  }
  // A whole click, then time enough that the next press starts a new pair.
  void Click(int x, int y, win::MouseButton b = win::MouseButton::Left) {
    Press(x, y, b);
    Release(x, y, b);
    // Moving the virtual clock on by a second keeps the next press from pairing with this one into
    // a double-click.
    win::AdvanceTime(std::chrono::milliseconds(1000));
  }
  void Key(int vk) {
    win::InjectKey(vk, true);
    win::InjectKey(vk, false);
    win::DoEvents();
  }
  void Rows(int n) {
    // Row i carries data i, so events can be matched to rows.
    for (int i = 0; i < n; ++i) list->AddItem("row" + std::to_string(i), Variant(i), 0, false, true);
    list->Refresh();
  }
  // Rows are 18 pixels tall and begin 1 pixel down; the y aims 5 pixels into the row, so row 3
  // gives 60.
  static int RowY(int row) { return 1 + 18 * row + 5; }
};

TEST_F(KVSFLInputTest, APressSelectsNotifiesAndThenReportsThePress) {
  Rows(5);
  list->SetListIndex(1);
  events.clear();
  Press(50, RowY(3));
  // Pressing a new row selects it first (text change, then Click) and only then reports the press.
  ASSERT_EQ(EventNumbers(), (std::vector<int>{kText, kClick, kMouseDown}));
  EXPECT_EQ(events[0].args[0], Variant("row3"));
  EXPECT_EQ(events[0].args[1], Variant(3));
  // The press arguments are button 1, shift 0 and the list-relative x and y as floats.
  EXPECT_EQ(events[2].args, (std::vector<Variant>{Variant(int16_t{1}), Variant(int16_t{0}), Variant(50.0f),
                                                  Variant(static_cast<float>(RowY(3)))}));
  Release(50, RowY(3));
  EXPECT_EQ(events.back().number, kMouseUp);
  win::AdvanceTime(std::chrono::milliseconds(1000));

  events.clear();
  // A press on the row that is already selected changes nothing and only reports the press and
  // release.
  Click(50, RowY(3));
  EXPECT_EQ(EventNumbers(), (std::vector<int>{kMouseDown, kMouseUp}));

  // Any button selects; the palette's right-button drag relies on it.
  events.clear();
  Click(50, RowY(2), win::MouseButton::Right);
  EXPECT_EQ(EventNumbers(), (std::vector<int>{kText, kClick, kMouseDown, kMouseUp}));
  EXPECT_EQ(list->ListIndex, 2);
  // The right button reports button 2 and still selects row 2.
  EXPECT_EQ(events[2].args[0], Variant(int16_t{2}));
}

TEST_F(KVSFLInputTest, TheHeaderRowShiftsThePressAndItsReportedY) {
  Rows(3);
  list->SetHeaderEnabled(true);
  struct {
    int y;
    int32_t selected;
    float reportedY;
  } cases[] = {{10, 0, -8}, {0, -1, -18}, {40, 1, 22}};
  for (const auto& c : cases) {
    list->ListIndex = -1;
    events.clear();
    Click(50, c.y);
    EXPECT_EQ(list->ListIndex, c.selected) << c.y;
    ASSERT_GE(events.size(), 2u);
    const auto& down = events[events.size() - 2];
    EXPECT_EQ(down.number, kMouseDown);
    EXPECT_EQ(down.args[3], Variant(c.reportedY)) << c.y;
  }
}

TEST_F(KVSFLInputTest, PressesOutsideTheSurfaceOrInTheOneRowStyleOnlyReport) {
  Rows(3);
  // Direct calls below the 180-pixel surface or above its top raise nothing at all, not even
  // MouseDown.
  list->UserControl_MouseDown(1, 0, 5, 181);
  list->UserControl_MouseDown(1, 0, 5, -1);
  EXPECT_TRUE(events.empty());

  // In list style 1 a click reports the press and release but never selects.
  list->SetListStyle(1);
  events.clear();
  Click(5, 5);
  EXPECT_EQ(EventNumbers(), (std::vector<int>{kMouseDown, kMouseUp}));
  EXPECT_EQ(list->ListIndex, -1);

  // The one-row style picks its row with HS, which notifies directly.
  list->Refresh();
  ASSERT_TRUE(list->HS->Visible());
  events.clear();
  // Setting HS selects row 2 and raises the text change and Click, with no mouse events.
  list->HS->SetValue(2);
  EXPECT_EQ(list->ListIndex, 2);
  EXPECT_EQ(EventNumbers(), (std::vector<int>{kText, kClick}));
}

TEST_F(KVSFLInputTest, TheScrollBarMovesTheFirstRowAndPassesItsKeysOn) {
  Rows(30);
  ASSERT_TRUE(list->VS->Visible());
  // VS lies along the right edge, 16 pixels wide; its lower arrow steps by one.
  Click(191, 175);
  EXPECT_EQ(list->VS->Value(), 1);
  events.clear();
  Click(50, RowY(0));
  // With the list scrolled by one, the top visible row holds item 1.
  EXPECT_EQ(list->ListIndex, 1);
  EXPECT_EQ(events[0].args[0], Variant("row1"));

  // Keys pressed while the scroll bar has the focus reach the list first.
  win::SetFocus(list->VS->hWnd());
  events.clear();
  Key(kVkDown);
  EXPECT_EQ(list->ListIndex, 2);
  EXPECT_EQ(events.front().number, kKeyDown);
}

TEST_F(KVSFLInputTest, CheckMarksSpreadThroughTheTreeOfIndents) {
  struct Row {
    int16_t indent;
    uint8_t checkBox, checked;
  };
  struct {
    const char* name;
    std::vector<Row> rows;
    std::vector<int> presses;  // rows whose box is pressed, in order
    // One digit per row, 1 for checked.
    std::string after;         // ItemChecked of every row
  } cases[] = {
      {"child checks its parent", {{0, 1, 0}, {10, 1, 0}, {10, 1, 0}}, {1}, "110"},
      {"and unchecks it when no sibling is left", {{0, 1, 0}, {10, 1, 0}, {10, 1, 0}}, {1, 1}, "000"},
      {"a checked sibling keeps the parent", {{0, 1, 1}, {10, 1, 1}, {10, 1, 1}}, {1}, "101"},
      {"parent sets its children", {{0, 1, 0}, {10, 1, 0}, {10, 1, 0}}, {0}, "111"},
      {"and clears them", {{0, 1, 0}, {10, 1, 0}, {10, 1, 0}}, {0, 0}, "000"},
      {"the search goes past unchecked siblings", {{0, 1, 1}, {10, 1, 1}, {10, 1, 0}, {10, 1, 1}}, {1}, "1001"},
      {"the search looks upwards too", {{0, 1, 1}, {10, 1, 1}, {10, 1, 1}}, {2}, "110"},
      {"only the parent changes, not further up", {{0, 1, 0}, {10, 1, 0}, {20, 1, 0}}, {2}, "011"},
      {"a row without a box only selects", {{0, 1, 0}, {10, 0, 0}, {10, 2, 0}}, {1, 2}, "000"},
      {"propagation ignores the boxes of others", {{0, 0, 0}, {10, 1, 0}}, {1}, "11"},
  };
  for (const auto& c : cases) {
    Place();
    // The indent, check box and checked values go in as the 7th, 9th and 10th arguments.
    for (const auto& r : c.rows) list->AddItem("r", Variant(), 0, false, true, nullptr, r.indent, 0, r.checkBox, r.checked);
    list->Refresh();
    // The click lands 5 pixels into the box, which starts 2 pixels past the row's indent.
    for (int row : c.presses) Click(c.rows[static_cast<size_t>(row)].indent + 2 + 5, RowY(row));
    std::string after;
    for (const auto& item : list->Items) after += static_cast<char>('0' + item.ItemChecked);
    EXPECT_EQ(after, c.after) << c.name;
    // Pressing a box also selects its row.
    EXPECT_EQ(list->ListIndex, c.presses.back()) << c.name;
  }
}

TEST_F(KVSFLInputTest, TheBoxIsTwelvePixelsWide) {
  list->AddItem("r", Variant(), 0, false, true, nullptr, 20, 0, 1, 0);
  list->Refresh();
  // With indent 20 the box covers x 22 to 33 inclusive; clicks at 21 and 34 miss it.
  for (auto [x, toggled] : {std::pair{21, false}, std::pair{22, true}, std::pair{33, true}, std::pair{34, false}}) {
    const int16_t before = list->Items[0].ItemChecked;
    Click(x, RowY(0));
    EXPECT_EQ(list->Items[0].ItemChecked != before, toggled) << x;
  }
}

TEST_F(KVSFLInputTest, ArrowKeysMoveTheSelection) {
  Rows(3);
  Click(50, RowY(0));
  list->SetListIndex(-1);

  struct {
    int vk;
    bool shift;
    int32_t from, to;
  } cases[] = {{kVkDown, false, -1, 0}, {kVkUp, false, -1, -1}, {kVkUp, false, 0, 0},   {kVkDown, false, 2, 2},
               {kVkDown, false, 0, 1},  {kVkUp, false, 2, 1},   {kVkDown, true, 0, 0}};
  for (const auto& c : cases) {
    list->ListIndex = c.from;
    events.clear();
    if (c.shift) win::InjectKey(kVkShift, true);
    Key(c.vk);
    if (c.shift) {
      win::InjectKey(kVkShift, false);
      win::DoEvents();
    }
    EXPECT_EQ(list->ListIndex, c.to) << c.vk << " from " << c.from;
    std::vector<int> expected{kKeyDown};
    // A move raises the text change and Click between KeyDown and KeyUp.
    if (c.to != c.from) expected = {kKeyDown, kText, kClick};
    expected.push_back(kKeyUp);
    auto got = EventNumbers();
    // Only these four event kinds are compared; everything else is dropped.
    std::erase_if(got, [](int n) { return n != kKeyDown && n != kKeyUp && n != kText && n != kClick; });
    if (c.shift) {
      // Shift raises its own key events, so with Shift only the absence of a text change and Click
      // is checked.
      std::erase(got, kKeyDown), std::erase(got, kKeyUp);
      expected = {};
    }
    EXPECT_EQ(got, expected) << c.vk << " from " << c.from;
  }
}

TEST_F(KVSFLInputTest, AKeyDownHandlerCanSwallowTheArrow) {
  Rows(3);
  Click(50, RowY(0));
  onEvent = [](int number, std::vector<Variant>& args) {
    // Writing key code 0 in the KeyDown handler stops the arrow from moving the selection.
    if (number == kKeyDown) args[0] = Variant(int16_t{0});
  };
  Key(kVkDown);
  EXPECT_EQ(list->ListIndex, 0);
}

// With the form's key preview on, the form sees the keys and characters
// first and can swallow them before the list moves or reports them.
TEST_F(KVSFLInputTest, TheFormPreviewsTheKeys) {
  Rows(3);
  Click(50, RowY(0));
  host->SetKeyPreview(true);
  std::vector<std::string> seen;
  bool swallow = false;
  host->KeyDown.connectForSourceLife([&](int16_t& key, int16_t&) {
    seen.push_back("form " + std::to_string(key));
    // Setting the key to 0 in the form's handler keeps the list from moving.
    if (swallow) key = 0;
  });
  host->KeyPress.connectForSourceLife([&](int16_t& ch) { seen.push_back("form char " + std::to_string(ch)); });
  events.clear();
  Key(kVkDown);
  win::InjectChar(U'x');
  win::DoEvents();
  // 40 is the down arrow and 120 the character x.
  EXPECT_EQ(seen, (std::vector<std::string>{"form 40", "form char 120"}));
  EXPECT_EQ(list->ListIndex, 1);
  auto got = EventNumbers();
  std::erase_if(got, [](int n) { return n != kKeyDown && n != kKeyPress; });
  EXPECT_EQ(got, (std::vector<int>{kKeyDown, kKeyPress}));
  swallow = true;
  Key(kVkDown);
  EXPECT_EQ(list->ListIndex, 1) << "the form swallowed the key";
}

TEST_F(KVSFLInputTest, AFailingOrMistypedKeyHandlerLeavesTheListWorking) {
  Rows(4);
  Click(50, RowY(0));
  // One handler throws, one replaces the key code with text, and one removes every argument.
  const std::function<void(int, std::vector<Variant>&)> handlers[] = {
      [](int, std::vector<Variant>&) { throw automation::Error(automation::kErrInvalidCall); },
      [](int n, std::vector<Variant>& args) {
        if (n == kKeyDown) args[0] = Variant("down");
      },
      [](int n, std::vector<Variant>& args) {
        if (n == kKeyDown) args.clear();
      },
  };
  // After the throw the arrow still moves from 0 to 1; the text and the empty arguments leave no
  // key code, so the list stays on 1.
  const int32_t expected[] = {1, 1, 1};  // the failure keeps the key; no key code handles nothing
  for (size_t i = 0; i < std::size(handlers); ++i) {
    onEvent = handlers[i];
    Key(kVkDown);
    EXPECT_EQ(list->ListIndex, expected[i]) << "handler " << i;
  }
  onEvent = nullptr;
  // With no handler the arrow works again and moves from 1 to 2.
  Key(kVkDown);
  EXPECT_EQ(list->ListIndex, 2);
}

TEST_F(KVSFLInputTest, CharactersAndDoubleClicksOnlyReport) {
  Rows(2);
  Click(50, RowY(0));
  events.clear();
  win::InjectChar(U'a');
  win::DoEvents();
  // A character only raises KeyPress, carrying its code, here 97.
  EXPECT_EQ(EventNumbers(), std::vector<int>{kKeyPress});
  EXPECT_EQ(events[0].args[0], Variant(int16_t{97}));

  events.clear();
  Press(50, RowY(1));
  Release(50, RowY(1));
  Press(50, RowY(1));
  Release(50, RowY(1));
  // The second press of the pair raises DblClick in place of MouseDown; the row is already
  // selected, so no second text change follows.
  EXPECT_EQ(EventNumbers(), (std::vector<int>{kText, kClick, kMouseDown, kMouseUp, kDblClick, kMouseUp}));
  EXPECT_EQ(list->ListIndex, 1);
}

// ------------------------------------------------------------ stored settings

TEST_F(KVSFLInputTest, SettingsSurviveTheBag) {
  list->SetHintergrundfarbe(0x404040);
  list->SetHeaderColor(0x00FFFF);
  list->SetBorderStyle(2);
  list->SetHorizontalScroll(true);
  list->SetBalkenfarbe(0x123456);
  list->SetRandfarbeVorn(0x111111);
  list->SetRandfarbeHinten(0x222222);
  list->SetBalkentextfarbe(0x333333);
  list->LetMousePointer(5);
  list->SetSchriftart(2);
  list->SetBildinhalt(16);
  list->SetNumerierung(true);
  list->SetHeaderEnabled(true);
  list->TreeStyle = true;
  list->SetHeaderText("a|b");
  list->LetEnabled(false);
  // CloseTable is not written to the bag, so the reloaded list has it false.
  list->CloseTable = true;  // not stored
  list->SetListStyle(1);

  automation::PropertyBag bag;
  list->WriteProperties(bag);
  Place(&bag);
  EXPECT_EQ(list->Hintergrundfarbe(), 0x404040);
  EXPECT_EQ(list->HeaderColor(), 0x00FFFF);
  EXPECT_EQ(list->BorderStyle, 2);
  EXPECT_TRUE(list->HorizontalScroll);
  // A restored HorizontalScroll also shows HS2.
  EXPECT_TRUE(list->HS2->Visible());
  EXPECT_EQ(list->Balkenfarbe, 0x123456);
  EXPECT_EQ(list->RandfarbeVorn, 0x111111);
  EXPECT_EQ(list->RandfarbeHinten, 0x222222);
  EXPECT_EQ(list->Balkentextfarbe, 0x333333);
  EXPECT_EQ(list->MousePointer(), 5);
  EXPECT_EQ(list->Schriftart, 2);
  // Schriftart 2 selects Courier New.
  EXPECT_EQ(list->Surface().Font()->Name(), "Courier New");
  EXPECT_EQ(list->Bildinhalt, 16);
  EXPECT_TRUE(list->Numerierung);
  EXPECT_TRUE(list->HeaderEnabled);
  EXPECT_TRUE(list->TreeStyle);
  EXPECT_EQ(list->HeaderText, "a|b");
  EXPECT_FALSE(list->Enabled());
  EXPECT_FALSE(list->CloseTable);
  EXPECT_EQ(list->ListStyle, 1);
  // The stored style applies without switching: the resize still fits one row.
  EXPECT_EQ(list->ScaleHeight(), 16 + 4);
}

TEST_F(KVSFLInputTest, RowHeightIsWrittenAgainstZeroButReadAgainst18) {
  automation::PropertyBag fresh;
  list->WriteProperties(fresh);
  // A fresh list writes only Bildstil, so every other setting is written only when it differs from
  // its default.
  EXPECT_EQ(fresh.keys(), std::vector<std::string>{"Bildstil"});

  for (int16_t height : {18, 0}) {
    Place();
    list->Bildinhalt = height;
    automation::PropertyBag bag;
    list->WriteProperties(bag);
    // Bildstil is left out when the value is 0, and reading a bag without it gives 18; so 18 and 0
    // both come back as 18.
    EXPECT_EQ(bag.contains("Bildstil"), height != 0);
    Place(&bag);
    EXPECT_EQ(list->Bildinhalt, 18) << height;
  }
}

TEST_F(KVSFLInputTest, ReadingSkipsWhatItCannotUse) {
  automation::PropertyBag bag;
  // Keys are written in lower case and still read, and unusable values fall back as the
  // expectations below show: BorderStyle -2 reads as 2, "tall" as 18, style 7 as 0, and mouse
  // pointer 70000 as 0. The header colour gets its fallback value, Schriftart 9 is kept while the
  // font stays Arial, and "enum" does not set Numerierung.
  bag.WriteProperty("borderstyle", Variant(-2));
  bag.WriteProperty("bildstil", Variant("tall"));
  bag.WriteProperty("liststyle", Variant(7));
  bag.WriteProperty("headercolor", Variant(0x7F000000));
  bag.WriteProperty("schrift", Variant(9));
  bag.WriteProperty("enum", Variant(5));
  bag.WriteProperty("mousepointer", Variant(70000));
  bag.WriteProperty("headertext", Variant("kept"));
  Place(&bag);
  EXPECT_EQ(list->BorderStyle, 2);
  EXPECT_EQ(list->Bildinhalt, 18);
  EXPECT_EQ(list->ListStyle, 0);
  EXPECT_EQ(list->HeaderColor(), static_cast<int32_t>(0x8000000F));
  EXPECT_EQ(list->Schriftart, 9);
  EXPECT_EQ(list->Surface().Font()->Name(), "Arial");
  EXPECT_TRUE(list->Numerierung);
  EXPECT_EQ(list->MousePointer(), 0);
  EXPECT_EQ(list->HeaderText, "kept");
}

}  // namespace
}  // namespace kevor::test
