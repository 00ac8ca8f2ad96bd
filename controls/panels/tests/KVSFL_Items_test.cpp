// The list's item store and settings, driven late-bound as the panels drive it.
#include <gtest/gtest.h>

#include "controls/panels/tests/KVSFLFixture.h"

namespace kevor::test {
namespace {

using automation::DispId;
using automation::InvokeKind;

using Id = KVSFL::DispId;

// Reads every item's text by index, in list order.
std::vector<std::string> Texts(KVSFL& l) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < l.ListCount(); ++i) out.push_back(l.GetItemText(i));
  return out;
}

TEST_F(KVSFLTest, AddingItemsCountsWithoutSelectingOrRaising) {
  Add("A");
  Add("B");
  Add("C");
  // Adding items counts them and moves NewIndex to the last one, but selects nothing and raises no
  // event.
  EXPECT_EQ(list->callId(Id::ListCount), Variant(3));
  EXPECT_EQ(list->getId(Id::NewIndex), Variant(2));
  EXPECT_EQ(list->getId(Id::ListIndex), Variant(-1));
  EXPECT_TRUE(events.empty());
}

TEST_F(KVSFLTest, AddItemStoresEveryArgumentAndTheMissingMarkerAsItArrives) {
  Add("plain");
  auto pic = Solid(4, 4, 0xFF00FF00);
  // After the text come data, colour, bold, a fourth flag, picture, indent, row colour, check box,
  // checked and the second data value.
  Add("full", {Variant("data"), Variant(0x123456), Variant::boolean(true), Variant::boolean(true),
               Variant(automation::ObjectRef(pic)), Variant(int16_t{40}), Variant(0xF0F0F0), Variant(uint8_t{1}),
               Variant(uint8_t{1}), Variant(2.5)});

  // An item added without data reports it as Missing, not Empty.
  EXPECT_TRUE(list->callId(Id::GetItemData, {Variant(0)}).isMissing());
  EXPECT_TRUE(list->callId(Id::GetItemDataEx, {Variant(0)}).isMissing());
  struct {
    DispId getter;
    Variant plain, full;
  } cases[] = {
      {Id::GetItemText, Variant("plain"), Variant("full")},
      {Id::GetItemColor, Variant(0), Variant(0x123456)},
      {Id::GetItemBold, Variant::boolean(false), Variant::boolean(true)},
      {Id::GetItemIndent, Variant(0), Variant(40)},
      {Id::GetItemRowColor, Variant(0), Variant(0xF0F0F0)},
      {Id::GetItemSelected, Variant(uint8_t{0}), Variant(uint8_t{1})},
      {Id::GetItemData, Variant::missing(), Variant("data")},
      {Id::GetItemDataEx, Variant::missing(), Variant(2.5)},
      {Id::GetItemPicture, Variant::nothing(), Variant(automation::ObjectRef(pic))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list->callId(c.getter, {Variant(0)}), c.plain) << std::hex << c.getter;
    EXPECT_EQ(list->callId(c.getter, {Variant(1)}), c.full) << std::hex << c.getter;
  }
  EXPECT_EQ(list->Items[1].ItemCheckBox, 1);
  // SelCount counts the one item whose checked value is set.
  EXPECT_EQ(list->SelCount(), 1);
}

TEST_F(KVSFLTest, IndicesOutsideTheListReadEmptyAndWriteNothing) {
  Add("A", {Variant(1), Variant(0x10)});
  // -1, the count and far past the end are all out of range.
  for (int32_t bad : {-1, 1, 1000}) {
    EXPECT_EQ(list->callId(Id::GetItemText, {Variant(bad)}), Variant(""));
    // Out of range reads give empty values, and data comes back Empty rather than Missing.
    EXPECT_TRUE(list->callId(Id::GetItemData, {Variant(bad)}).isEmpty());
    EXPECT_EQ(list->callId(Id::GetItemColor, {Variant(bad)}), Variant(0));
    EXPECT_EQ(list->callId(Id::GetItemBold, {Variant(bad)}), Variant::boolean(false));
    EXPECT_EQ(list->callId(Id::GetItemPicture, {Variant(bad)}), Variant::nothing());
    EXPECT_EQ(list->callId(Id::GetItemSelected, {Variant(bad)}), Variant(uint8_t{0}));

    const auto paints = list->PaintCount();
    list->callId(Id::SetItemText, {Variant(bad), Variant("X")});
    list->callId(Id::SetItemIndent, {Variant(bad), Variant(5)});
    list->callId(Id::RemoveItem, {Variant(bad)});
    list->callId(Id::SwapItem, {Variant(0), Variant(bad)});
    // Writes, removal and swaps at a bad index do nothing, and so do not repaint.
    EXPECT_EQ(list->PaintCount(), paints) << bad;
  }
  EXPECT_EQ(Texts(*list), std::vector<std::string>{"A"});
}

TEST_F(KVSFLTest, RemovingMovesAllAttributesAndKeepsTheIndices) {
  Add("A", {Variant("a"), Variant(1)});
  Add("B", {Variant("b"), Variant(2), Variant::boolean(true)});
  Add("C", {Variant("c"), Variant(3), Variant::boolean(false), Variant::boolean(false), Variant::nothing(),
            Variant(int16_t{30}), Variant(0xFF), Variant(uint8_t{1}), Variant(uint8_t{1}), Variant("c2")});
  // The index comes first, then the five values.
  list->callId(Id::SetItemDataLE, {Variant(2), Variant(7), Variant(8), Variant(9), Variant(10), Variant(11)});
  list->putId(Id::ListIndex, Variant(2));

  list->callId(Id::RemoveItem, {Variant(1)});
  // Removing row 1 moves C down with every attribute it has.
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"A", "C"}));
  const KVSFLItem& c = list->Items[1];
  EXPECT_EQ(c.ItemData, Variant("c"));
  EXPECT_EQ(c.ItemDataEx, Variant("c2"));
  EXPECT_EQ(c.ItemColor, 3);
  EXPECT_EQ(c.ItemIndent, 30);
  EXPECT_EQ(c.ItemRowColor, 0xFF);
  EXPECT_EQ(c.ItemChecked, 1);
  EXPECT_EQ(c.ItemDataLE, (std::array<int32_t, 5>{7, 8, 9, 10, 11}));
  // The selection stays on its number, now past the end; nothing is raised.
  EXPECT_EQ(list->getId(Id::ListIndex), Variant(2));
  EXPECT_EQ(list->getId(Id::NewIndex), Variant(2));
  EXPECT_EQ(list->VS->Max(), 1);
}

TEST_F(KVSFLTest, RemovingTheLastItemDisablesTheScrollBarsAndANewItemStartsClean) {
  Add("A");
  list->callId(Id::SetItemDataLE, {Variant(0), Variant(1), Variant(2), Variant(3), Variant(4), Variant(5)});
  EXPECT_TRUE(list->VS->Enabled());
  EXPECT_TRUE(list->HS->Enabled());
  list->callId(Id::RemoveItem, {Variant(0)});
  // With the last item gone LastIndex is -1, both bars are disabled and their maximum is 0.
  EXPECT_EQ(list->LastIndex, -1);
  EXPECT_FALSE(list->VS->Enabled());
  EXPECT_FALSE(list->HS->Enabled());
  EXPECT_EQ(list->VS->Max(), 0);
  EXPECT_EQ(list->HS->Max(), 0);

  Add("B");
  std::vector<Variant> le{Variant(0), Variant(-1), Variant(-1), Variant(-1), Variant(-1), Variant(-1)};
  // Invoke passes its arguments by reference, so the getter writes the five values into slots 1 to
  // 5.
  list->Invoke(Id::GetItemDataLE, InvokeKind::Method, le);
  // The new item does not take over the removed item's five values.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(le[k], Variant(0));
}

TEST_F(KVSFLTest, GetItemDataLEWritesBackOnlyForAValidIndex) {
  Add("A");
  // The three values that are not given become 0.
  list->callId(Id::SetItemDataLE, {Variant(0), Variant(1), Variant(2)});  // V3..V5 default to 0
  std::vector<Variant> args{Variant(0), Variant(-1), Variant(-1), Variant(-1), Variant(-1), Variant(-1)};
  list->Invoke(Id::GetItemDataLE, InvokeKind::Method, args);
  EXPECT_EQ(args, (std::vector<Variant>{Variant(0), Variant(1), Variant(2), Variant(0), Variant(0), Variant(0)}));

  // With index 5 out of range, the passed slots keep their -1.
  std::vector<Variant> bad{Variant(5), Variant(-1), Variant(-1)};
  list->Invoke(Id::GetItemDataLE, InvokeKind::Method, bad);
  EXPECT_EQ(bad[1], Variant(-1));
  EXPECT_EQ(bad[2], Variant(-1));
}

TEST_F(KVSFLTest, SwapExchangesEverythingButTheSelection) {
  Add("A", {Variant("a"), Variant(1), Variant::boolean(true)});
  Add("B", {Variant("b"), Variant(2)});
  list->putId(Id::ListIndex, Variant(0));
  list->callId(Id::SwapItem, {Variant(0), Variant(1)});
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(list->GetItemData(1), Variant("a"));
  EXPECT_TRUE(list->GetItemBold(1));
  EXPECT_FALSE(list->GetItemBold(0));
  // The selection stays on row 0, which now holds B.
  EXPECT_EQ(list->ListIndex, 0);

  auto paints = list->PaintCount();
  list->callId(Id::SwapItem, {Variant(0), Variant(0)});
  // A swap with itself still repaints, while a swap with index 2, out of range, does not.
  EXPECT_GT(list->PaintCount(), paints);
  paints = list->PaintCount();
  list->callId(Id::SwapItem, {Variant(0), Variant(2)});
  EXPECT_EQ(list->PaintCount(), paints);
  EXPECT_EQ(Texts(*list), (std::vector<std::string>{"B", "A"}));
}

TEST_F(KVSFLTest, ClearEmptiesTheItemsButNotTheScrollBarsOrUserPictures) {
  Add("A");
  Add("B");
  list->AddUserPic(Solid(2, 2, 0xFFFFFFFF));
  list->putId(Id::ListIndex, Variant(1));
  events.clear();
  list->callId(Id::Clear);
  // Clear resets ListIndex and NewIndex and raises nothing, but VS's maximum and the user pictures
  // are kept.
  EXPECT_EQ(list->ListIndex, -1);
  EXPECT_EQ(list->NewIndex, -1);
  EXPECT_EQ(list->callId(Id::ListCount), Variant(0));
  EXPECT_EQ(list->VS->Max(), 1);
  EXPECT_EQ(list->UserPictureCount, 1);
  EXPECT_TRUE(events.empty());
}

TEST_F(KVSFLTest, WritingListIndexNotifiesOnlyRealChanges) {
  auto pic = Solid(2, 2, 0xFF000000);
  Add("A");
  Add("B", {Variant("b"), Variant(0x0000FF), Variant::boolean(true), Variant::boolean(false),
            Variant(automation::ObjectRef(pic))});

  list->putId(Id::ListIndex, Variant(1));
  ASSERT_EQ(EventNumbers(), (std::vector<int>{KVSFL::evOnTextChange, KVSFL::evClick}));
  // The text change carries the item's text, data, colour, bold and picture, and is followed by
  // Click.
  EXPECT_EQ(events[0].args, (std::vector<Variant>{Variant("B"), Variant("b"), Variant(0x0000FF),
                                                  Variant::boolean(true), Variant(automation::ObjectRef(pic))}));
  EXPECT_EQ(list->ChangedProperties(), std::vector<std::string>{"ListIndex"});

  struct {
    int32_t value;
    int32_t after;
  } quiet[] = {{1, 1}, {-2, 1}, {2, 1}, {-1, -1}};
  for (const auto& c : quiet) {
    events.clear();
    list->putId(Id::ListIndex, Variant(c.value));
    EXPECT_TRUE(events.empty()) << c.value;
    EXPECT_EQ(list->ListIndex, c.after) << c.value;
  }
}

TEST_F(KVSFLTest, OnTextChangeArgumentsAreTheItemsOwnValues) {
  Add("A", {Variant(1), Variant(5)});
  onEvent = [](int number, std::vector<Variant>& args) {
    if (number != KVSFL::evOnTextChange) return;
    // What the handler writes into the arguments is stored in the item, so text and colour change
    // while the data stays.
    args[0] = Variant("renamed");
    args[2] = Variant(0xFF);
  };
  list->SetListIndex(0);
  EXPECT_EQ(list->GetItemText(0), "renamed");
  EXPECT_EQ(list->GetItemColor(0), 0xFF);
  EXPECT_EQ(list->GetItemData(0), Variant(1));
}

TEST_F(KVSFLTest, HandlerThatEmptiesTheListLeavesNothingDangling) {
  Add("A");
  onEvent = [this](int number, std::vector<Variant>& args) {
    if (number != KVSFL::evOnTextChange) return;
    // Clearing the list inside the handler and then writing to its arguments leaves the list
    // empty, and Click is still raised.
    list->Clear();
    args[0] = Variant("late");
  };
  list->SetListIndex(0);
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_EQ(EventNumbers(), (std::vector<int>{KVSFL::evOnTextChange, KVSFL::evClick}));
}

TEST_F(KVSFLTest, SelectingScrollsTheRowIntoView) {
  for (int i = 0; i < 30; ++i) Add("row", {Variant(i), Variant(0), Variant::boolean(false), Variant::boolean(true)});
  list->Refresh();
  ASSERT_TRUE(list->VS->Visible());
  // 180 pixels / 18: rows up to VS + 10 count as visible.
  struct {
    int32_t select, vs;
  } steps[] = {{10, 0}, {11, 11}, {21, 11}, {22, 22}, {3, 3}, {-1, 3}};
  for (const auto& s : steps) {
    list->SetListIndex(s.select);
    EXPECT_EQ(list->VS->Value(), s.vs) << s.select;
  }
}

TEST_F(KVSFLTest, SettingsRefuseWhatTheyCannotTake) {
  list->putId(Id::Schriftart, Variant(2));
  // Values 4 and -1 are ignored, leaving Schriftart 2, Courier New, 8 points.
  for (int32_t bad : {4, -1}) list->putId(Id::Schriftart, Variant(bad));
  EXPECT_EQ(list->getId(Id::Schriftart), Variant(2));
  EXPECT_EQ(list->Surface().Font()->Name(), "Courier New");
  EXPECT_EQ(list->Surface().Font()->Size(), 8);

  std::vector<Variant> style{Variant(5)};
  // A put clamps ListStyle to 0 or 1 and writes the clamped value back into the passed argument.
  list->Invoke(Id::ListStyle, InvokeKind::PropertyPut, style);
  EXPECT_EQ(style[0], Variant(1));
  EXPECT_EQ(list->getId(Id::ListStyle), Variant(1));
  style = {Variant(-3)};
  list->Invoke(Id::ListStyle, InvokeKind::PropertyPut, style);
  EXPECT_EQ(style[0], Variant(0));

  try {
    // The refused colour raises error 380 and leaves white in place, while 0x8000000F is accepted.
    list->putId(Id::Hintergrundfarbe, Variant(0x7F000000));
    ADD_FAILURE() << "no error";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.number(), 380);
  }
  EXPECT_EQ(list->getId(Id::Hintergrundfarbe), Variant(0xFFFFFF));
  list->putId(Id::Hintergrundfarbe, Variant(static_cast<int32_t>(0x8000000F)));
  EXPECT_EQ(list->getId(Id::Hintergrundfarbe), Variant(static_cast<int32_t>(0x8000000F)));

  // Neither name can be read through late binding.
  EXPECT_THROW(list->get("FontScale"), automation::Error);
  EXPECT_THROW(list->get("ShowLogo"), automation::Error);
}

TEST_F(KVSFLTest, GermanNamesWithANoBreakSpaceBind) {
  // Names with a no-break space bind in any case; with a plain space they are unknown. InfoUeber
  // ignores writes and reads back as "".
  list->put("Randfarbe\u00A0hinten", Variant(0x404040));
  EXPECT_EQ(list->getId(Id::RandfarbeHinten), Variant(0x404040));
  list->put("randfarbe\u00A0VORN", Variant(0x10));
  EXPECT_EQ(list->RandfarbeVorn, 0x10);
  list->put("Info\u00A0\u00FCber", Variant("written"));
  EXPECT_EQ(list->getId(Id::InfoUeber), Variant(""));
  EXPECT_EQ(list->idOfName("Randfarbe hinten"), automation::kDispIdUnknown);
}

TEST_F(KVSFLTest, BorderStyleClampsAndTogglesTheWindowBorder) {
  auto border = [this] { return (win::GetWindowLong(list->hWnd(), win::GWL_STYLE) & win::WS_BORDER) != 0; };
  // 7 is clamped to 3. Style 3 adds the window border, which takes one pixel from each side,
  // giving a width of 198.
  list->putId(Id::BorderStyle, Variant(7));
  EXPECT_EQ(list->BorderStyle, 3);
  EXPECT_TRUE(border());
  EXPECT_EQ(list->ScaleWidth(), 198);
  list->putId(Id::BorderStyle, Variant(2));
  EXPECT_FALSE(border());
  EXPECT_EQ(list->ScaleWidth(), 200);
  // Each real change is recorded once; writing 2 again adds nothing.
  EXPECT_EQ(list->ChangedProperties(), (std::vector<std::string>{"BorderStyle", "BorderStyle"}));
  list->putId(Id::BorderStyle, Variant(2));
  EXPECT_EQ(list->ChangedProperties().size(), 2u);
}

TEST_F(KVSFLTest, ItemValuesKeepTheirWidths) {
  Add("A", {Variant(), Variant(0), Variant::boolean(false), Variant::boolean(false), Variant::nothing(),
            Variant(int16_t{0}), Variant(0), Variant(uint8_t{1})});
  Add("B");
  list->callId(Id::SetItemIndent, {Variant(0), Variant(70000)});
  // The indent is kept in 16 bits, so 70000 reads back as 4464.
  EXPECT_EQ(list->callId(Id::GetItemIndent, {Variant(0)}), Variant(70000 - 65536));
  list->callId(Id::SetItemSelected, {Variant(0), Variant(uint8_t{255})});
  list->callId(Id::SetItemSelected, {Variant(1), Variant(uint8_t{1})});
  EXPECT_EQ(list->callId(Id::GetItemSelected, {Variant(0)}), Variant(uint8_t{255}));
  // Only the row with a check box counts.
  EXPECT_EQ(list->callId(Id::SelCount), Variant(1));
  // The checked value is a byte; 255 fits and 256 raises an error.
  EXPECT_THROW(list->callId(Id::SetItemSelected, {Variant(0), Variant(256)}), automation::Error);
}

TEST_F(KVSFLTest, ScrollValueMovesOnlyAVisibleBarWithinItsRange) {
  for (int i = 0; i < 20; ++i) Add("row");
  ASSERT_TRUE(list->VS->Visible());
  // With 20 rows VS is shown; 5 is taken, while 20 and -1 lie outside its range and leave it at 5.
  list->putId(Id::ScrollValue, Variant(5));
  EXPECT_EQ(list->getId(Id::ScrollValue), Variant(5));
  list->putId(Id::ScrollValue, Variant(20));
  list->putId(Id::ScrollValue, Variant(-1));
  EXPECT_EQ(list->VS->Value(), 5);
}

}  // namespace
}  // namespace kevor::test
