#include "controls/widgets/KVPicMenue.h"

#include "WidgetFixture.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/forms/PictureBox.h"
#include "platform/win/Paint.h"

namespace kevor::widgets::test {
namespace {

using D = KVPicMenue::DispId;

// With the test face (8.25 points: 11 pixels high, 5 wide per character) the
// item pitch is 17 and a 27-pixel title puts the list at (30, 23).
class MenueTest : public WidgetTest {
 protected:
  KVPicMenue& bar(uint32_t back = 0x00C08080, float height = 27, int32_t breit = 300) {
    automation::PropertyBag bag;
    bag.WriteProperty("backcolor", Variant(static_cast<int32_t>(back)));
    bag.WriteProperty("height", Variant(height));
    bag.WriteProperty("breit", Variant(breit));
    return place(std::make_shared<KVPicMenue>(), 10, 10, breit, static_cast<int>(height), &bag);
  }
  KVPicMenue& menu(std::vector<std::string> items) {
    KVPicMenue& m = bar();
    m.callId(D::MenueClear);
    for (auto& i : items) EXPECT_EQ(m.callId(D::MenueAdd, {Variant(i)}).toI4(), 0);
    m.callId(D::MenueCreate);
    events.clear();
    return m;
  }
  HWND title(KVPicMenue& m) const { return m.TitleBox()->hWnd(); }
  HWND list(KVPicMenue& m) const { return m.ListBox()->hWnd(); }
};

TEST_F(MenueTest, TitleGradientEdgesAndCaptionField) {
  KVPicMenue& m = bar();
  const HWND t = title(m);
  EXPECT_EQ(pixel(t, 50, 0), RGB(153, 153, 217));
  EXPECT_EQ(pixel(t, 50, 12), RGB(128, 128, 192));  // cleared middle rows
  EXPECT_EQ(pixel(t, 50, 17), RGB(120, 120, 184));
  EXPECT_EQ(pixel(t, 50, 26), RGB(52, 52, 116));
  EXPECT_EQ(m.DarkEdge(), RGB(13, 13, 77));
  EXPECT_EQ(m.LightEdge(), RGB(153, 153, 217));
  EXPECT_EQ(pixel(t, 299, 20), RGB(13, 13, 77));   // right edge
  EXPECT_EQ(pixel(t, 0, 20), RGB(153, 153, 217));  // left edge
  EXPECT_EQ(pixel(t, 298, 1), RGB(151, 151, 215)); // the inner right line starts at row 2

  // A caption draws a sunken field from [icon right + 2] to [width - 5]:
  // text 11 high, so rows 6 .. 21, darker upwards, lighter downwards.
  m.putId(D::ForeColor, Variant(int32_t(0x00FFFFFF)));
  m.putId(D::Caption, Variant("Datei"));
  EXPECT_EQ(pixel(t, 29, 10), RGB(128, 128, 192));   // left of the field: the strip
  EXPECT_EQ(pixel(t, 100, 10), RGB(113, 113, 177)); // [11.5] = 12 is the base, 10 two steps up
  EXPECT_EQ(pixel(t, 100, 17), RGB(131, 131, 195)); // [15.5] = 16 is the base, 17 one step down
  EXPECT_EQ(pixel(t, 30, 15), RGB(13, 13, 77));     // field's left line in the dark edge colour
  EXPECT_EQ(pixel(t, 295, 15), RGB(153, 153, 217)); // right line in the light edge colour
  // The caption's first glyph box starts at (left + 4, top + 2) = (34, 8).
  EXPECT_EQ(pixel(t, 34, 8), RGB(255, 255, 255));
  EXPECT_NE(pixel(t, 33, 8), RGB(255, 255, 255));
}

// The strip is drawn when it is next painted: changes made while the bar is
// hidden show, all of them, once it is shown.
TEST_F(MenueTest, ChangesWhileHiddenShowWhenTheBarIsShown) {
  KVPicMenue& m = bar();
  const HWND t = title(m);
  EXPECT_EQ(pixel(t, 50, 12), RGB(128, 128, 192));
  ext->SetVisible(false);
  win::DoEvents();
  m.putId(D::BackColor, Variant(int32_t(0x00408040)));
  m.putId(D::Caption, Variant("Datei"));
  EXPECT_EQ(m.LightEdge(), RGB(89, 153, 89));  // the list's edges follow at once
  ext->SetVisible(true);
  EXPECT_EQ(pixel(t, 29, 12), RGB(64, 128, 64));  // the strip's middle row in the new colour
  EXPECT_EQ(pixel(t, 0, 20), m.LightEdge());      // left edge
  EXPECT_EQ(pixel(t, 30, 15), m.DarkEdge());      // the caption field's left line
}

TEST_F(MenueTest, DefaultBackgroundKeepsTheSystemColourBytes) {
  automation::PropertyBag bag;  // nothing stored: "BackColor" defaults to the button face
  KVPicMenue& m = place(std::make_shared<KVPicMenue>(), 10, 10, 300, 24, &bag);
  const HWND t = title(m);
  EXPECT_EQ(pixel(t, 50, 9), RGB(15, 0, 0));  // [24 / 2 - 3] = 9, the first upper row
  EXPECT_EQ(pixel(t, 50, 12), RGB(192, 192, 192));  // cleared: the button face
  EXPECT_EQ(m.getId(D::BackColor).toI4(), static_cast<int32_t>(0x8000000F));
}

TEST_F(MenueTest, TallTitleHasABlackDarkEdge) {
  KVPicMenue& m = bar(0x00C08080, 60);
  EXPECT_EQ(m.DarkEdge(), 0u);
  EXPECT_EQ(pixel(title(m), 299, 40), RGB(0, 0, 0));
}

TEST_F(MenueTest, ClickOpensTheListAndAnItemPressReportsItsIndex) {
  KVPicMenue& m = menu({"Open", "Save", "Quit"});
  click(title(m), 100, 5);
  EXPECT_EQ(events, std::vector<std::string>({"MouseDown:1,0,100,5", "MouseUp:1,0,100,5", "Click"}));
  ASSERT_TRUE(m.ListShown());
  EXPECT_EQ(outer().height(), 27 + 51);  // title + [(11 + 6) * 3]
  const win32::RECT lr = m.ListBox()->PixelRect();
  EXPECT_EQ(lr.left, 30);
  EXPECT_EQ(lr.top, 23);
  EXPECT_EQ(lr.width(), 265);  // [300 - 2 - 4 - 24 - 5]: wider than every item

  events.clear();
  press(list(m), 10, 17);  // separator rows hit nothing; the list stays open
  press(list(m), 10, 18, win::MouseButton::Right);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(m.ListShown());
  press(list(m), 10, 19, win::MouseButton::Right);  // any button
  EXPECT_EQ(events, std::vector<std::string>({"OnMenueClick:2"}));
  EXPECT_FALSE(m.ListShown());
  EXPECT_EQ(outer().height(), 27 + 51);  // stays enlarged until MenueHide

  m.callId(D::MenueHide);
  EXPECT_EQ(outer().height(), 27);
  EXPECT_EQ(outer().width(), 300);
}

TEST_F(MenueTest, ListItemsAndSeparatorsAreDrawn) {
  KVPicMenue& m = menu({"Open", "Save"});
  m.callId(D::MenueShow);
  const HWND l = list(m);
  EXPECT_EQ(pixel(l, 5, 2), RGB(0, 0, 0));           // first glyph of item 1 at (5, 2)
  EXPECT_EQ(pixel(l, 5, 19), RGB(0, 0, 0));          // item 2 at (5, 17 + 2)
  EXPECT_EQ(pixel(l, 100, 16), m.DarkEdge());        // separator pair at 16 and 17
  EXPECT_EQ(pixel(l, 100, 17), m.LightEdge());
  EXPECT_EQ(pixel(l, 100, 0), m.LightEdge());        // top edge
  EXPECT_EQ(pixel(l, 264, 10), m.DarkEdge());        // right edge
  EXPECT_EQ(pixel(l, 100, 10), RGB(128, 128, 192));  // the title's background
}

// The main program closes a bar's list when the bar loses the focus, so a
// click on the title must give the bar the focus and tell the host.
TEST_F(MenueTest, TitleClickTakesTheFocusAndTheHostHearsWhenItLeaves) {
  KVPicMenue& m = menu({"A", "B"});
  auto other = host->Add<forms::PictureBox>("Other");
  other->Move(10, 300.0, 50, 50);
  int lost = 0;
  ext->LostFocus.connectForSourceLife([&] {
    ++lost;
    m.MenueHide();
  });
  click(title(m), 50, 5);
  ASSERT_TRUE(m.ListShown());
  EXPECT_EQ(win::GetFocus(), title(m));
  click(other->hWnd(), 5, 5);
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(m.ListShown());
  EXPECT_EQ(outer().height(), 27);
}

// The enlarged bar shows only its title and the open list: beside them lies
// what is beneath it (no grey block), and a press there reaches that window
// and closes the list.
TEST_F(MenueTest, BesideTheOpenListTheBarShowsAndPassesOnWhatLiesBeneath) {
  auto beneath = host->Add<forms::PictureBox>("Beneath");
  beneath->Move(0, 0.0, 200, 200);
  beneath->SetBackColor(RGB(0, 128, 0));
  beneath->ZOrder(1);
  int presses = 0;
  beneath->MouseDown.connectForSourceLife([&](int16_t&, int16_t&, float&, float&) { ++presses; });
  KVPicMenue& m = menu({"A", "B"});
  const auto shown = [&](int x, int y) {  // the composed frame at a point of the bar
    win::UpdateWindow(host->hWnd());
    win::DoEvents();
    return win::ComposeFrame(host->hWnd())->GetPixel(outer().left + x, outer().top + y);
  };
  m.callId(D::MenueShow);
  ASSERT_TRUE(m.ListShown());
  EXPECT_EQ(shown(5, 40), RGB(0, 128, 0)) << "left of the list";
  EXPECT_EQ(shown(100, 10), RGB(128, 128, 192)) << "the title";
  EXPECT_EQ(shown(130, 30), RGB(128, 128, 192)) << "the list";
  const int openHeight = outer().height();
  click(ext->hWnd(), 5, 40);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(m.ListShown());
  EXPECT_LT(outer().height(), openHeight);
  EXPECT_TRUE(events.empty());

  // After an item press the bar stays enlarged with the list hidden: still
  // nothing of it shows below the title.
  m.callId(D::MenueShow);
  press(list(m), 10, 5);
  EXPECT_EQ(events, std::vector<std::string>({"OnMenueClick:1"}));
  EXPECT_EQ(outer().height(), openHeight);
  EXPECT_EQ(shown(130, 30), RGB(0, 128, 0));
}

TEST_F(MenueTest, ClickingTheOpenTitleClosesIt) {
  KVPicMenue& m = menu({"A"});
  click(title(m), 50, 5);
  ASSERT_TRUE(m.ListShown());
  click(title(m), 50, 5);
  EXPECT_FALSE(m.ListShown());
  EXPECT_EQ(outer().height(), 27);
}

TEST_F(MenueTest, WithoutItemsOnlyClickIsRaised) {
  KVPicMenue& m = menu({});
  m.callId(D::MenueShow);
  EXPECT_FALSE(m.ListShown());
  click(title(m), 50, 5);
  EXPECT_EQ(events.back(), "Click");
  EXPECT_FALSE(m.ListShown());
  EXPECT_EQ(outer().height(), 27);
}

TEST_F(MenueTest, ItemsAddedAfterCreateAreHitBeforeTheListIsRebuilt) {
  KVPicMenue& m = menu({"One"});
  m.callId(D::MenueAdd, {Variant("Two")});
  m.callId(D::MenueShow);
  EXPECT_EQ(m.ListBox()->PixelRect().height(), 17);  // still the one-item picture
  press(list(m), 3, 16);
  EXPECT_EQ(events, std::vector<std::string>({"OnMenueClick:1"}));
  events.clear();
  m.callId(D::MenueShow);
  press(list(m), 3, 19);  // outside the old list's height: the press never lands
  EXPECT_TRUE(events.empty());
}

TEST_F(MenueTest, AWideListWidensTheControlByItsOverhangAndOnePixel) {
  KVPicMenue& m = menu({std::string(60, 'W')});  // 300 + 10 pixels wide
  m.callId(D::MenueShow);
  EXPECT_EQ(m.ListBox()->PixelRect().width(), 310);
  EXPECT_EQ(outer().width(), 30 + 310 + 1);
  m.callId(D::MenueHide);
  EXPECT_EQ(outer().width(), 300);
}

TEST_F(MenueTest, RepaintingWhileOpenHidesTheListButKeepsTheSize) {
  KVPicMenue& m = menu({"A", "B"});
  m.callId(D::MenueShow);
  const int openHeight = outer().height();
  m.putId(D::Caption, Variant("News"));
  EXPECT_FALSE(m.ListShown());
  EXPECT_EQ(outer().height(), openHeight);
  m.callId(D::MenueShow);
  m.getId(D::Enabled);  // reading Enabled repaints too
  EXPECT_FALSE(m.ListShown());
}

TEST_F(MenueTest, TitleSizeProperties) {
  KVPicMenue& m = bar();
  m.putId(D::TitleHeight, Variant(int32_t(15)));
  EXPECT_EQ(m.getId(D::TitleHeight).toI4(), 27);
  m.putId(D::TitleHeight, Variant(int32_t(16)));
  EXPECT_EQ(m.getId(D::TitleHeight).toI4(), 16);

  // The same width again does not repaint: a mark on the strip (made once
  // the strip shows its picture) survives.
  pixel(title(m), 100, 0);
  m.TitleBox()->Surface().PSet(100, 0, RGB(1, 2, 3));
  m.putId(D::TitleWidth, Variant(int32_t(300)));
  EXPECT_EQ(pixel(title(m), 100, 0), RGB(1, 2, 3));
  m.putId(D::TitleWidth, Variant(int32_t(250)));
  EXPECT_EQ(m.TitleBox()->PixelRect().width(), 250);
  EXPECT_NE(pixel(title(m), 100, 0), RGB(1, 2, 3));
  EXPECT_TRUE(m.ChangedProperties().empty());  // neither size marks the control changed
}

TEST_F(MenueTest, ChangedPropertiesAndPictureCentring) {
  KVPicMenue& m = bar();
  m.putId(D::Caption, Variant("x"));
  m.putId(D::ForeColor, Variant(int32_t(1)));
  m.putId(D::MousePointer, Variant(int16_t(99)));
  EXPECT_EQ(m.ChangedProperties(), std::vector<std::string>({"Caption", "ForeColor", "MousePointer"}));

  pictures::Image img(16, 10, pictures::Argb(0, 128, 0));
  m.putId(D::Picture, Variant(automation::ObjectRef(pictures::Picture::FromImage(img))));
  EXPECT_EQ(pixel(title(m), 4, 9), RGB(0, 128, 0));  // at x 4, y [13.5 - 5]
  EXPECT_NE(pixel(title(m), 4, 7), RGB(0, 128, 0));
}

TEST_F(MenueTest, PropertyBagRoundTripAndDefaults) {
  KVPicMenue& m = bar(0x00112233, 26, 420);
  m.putId(D::Caption, Variant("Hilfe"));
  m.putId(D::ForeColor, Variant(int32_t(0x00FFFFFF)));
  m.putId(D::MousePointer, Variant(int16_t(99)));
  const automation::PropertyBag saved = ext->SaveProperties();
  EXPECT_EQ(saved.ReadProperty("Breit").toI4(), 420);
  EXPECT_EQ(saved.ReadProperty("BackColor").toI4(), 0x00112233);
  EXPECT_EQ(saved.ReadProperty("Height").type(), automation::VarType::R4);
  EXPECT_EQ(saved.ReadProperty("Height").toR4(), 26.0f);
  EXPECT_EQ(saved.ReadProperty("Caption").toString(), "Hilfe");
  EXPECT_FALSE(saved.contains("Enabled"));  // defaults are not written

  unplace();
  KVPicMenue& again = place(std::make_shared<KVPicMenue>(), 10, 10, 420, 26, &saved);
  EXPECT_EQ(again.getId(D::TitleWidth).toI4(), 420);
  EXPECT_EQ(again.getId(D::TitleHeight).toI4(), 26);
  EXPECT_EQ(again.getId(D::Caption).toString(), "Hilfe");
  EXPECT_EQ(again.getId(D::ForeColor).toI4(), 0x00FFFFFF);
  EXPECT_EQ(again.getId(D::MousePointer).toI2(), 99);

  // An empty bag: Breit 0 takes the control's own width, the title is 24 high.
  unplace();
  automation::PropertyBag empty;
  KVPicMenue& fresh = place(std::make_shared<KVPicMenue>(), 10, 10, 333, 40, &empty);
  EXPECT_EQ(fresh.getId(D::TitleWidth).toI4(), 333);
  EXPECT_EQ(fresh.getId(D::TitleHeight).toI4(), 24);
  EXPECT_EQ(fresh.getId(D::BackColor).toI4(), static_cast<int32_t>(0x8000000F));
}

TEST_F(MenueTest, HostileStoredSizesAreBounded) {
  automation::PropertyBag bag;
  bag.WriteProperty("Height", Variant(1e30));
  bag.WriteProperty("Breit", Variant(int32_t(2000000000)));
  KVPicMenue& m = place(std::make_shared<KVPicMenue>(), 0, 0, 100, 24, &bag);
  EXPECT_LE(m.getId(D::TitleHeight).toI4(), 512);
  EXPECT_LE(m.TitleBox()->PixelRect().width(), 4096);
}

TEST_F(MenueTest, CreatedByProgIdAndBoundByName) {
  auto obj = automation::CreateObject("KEVOR_3DZMX.KVPicMenue");
  ASSERT_TRUE(std::dynamic_pointer_cast<KVPicMenue>(obj));
  EXPECT_EQ(obj->idOfName("menueadd"), D::MenueAdd);
  EXPECT_EQ(obj->idOfName("Refresh"), D::Refresh);
  EXPECT_EQ(obj->idOfName("Font"), automation::kDispIdFont);
}

}  // namespace
}  // namespace kevor::widgets::test
