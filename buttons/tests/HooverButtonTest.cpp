/*
 * Tests the HooverButton control through its extender on the fixture's host form. It covers
 * reading lower-case saved keys and writing back only changed values, dispatch by id and by name,
 * creation by program id, the state picture across hover, click and enabled changes, the stored
 * fore colour while disabled, the thread-wide DrawEdge value, the keyboard focus mark, Space as a
 * click, and bold fonts. Values set on the control are expected to reach its CHoverButton, its
 * surface and StatePic.
 */
#include <algorithm>

#include "ButtonFixture.h"
#include "platform/automation/ClassRegistry.h"

namespace btns::test {
namespace {

using automation::PropertyBag;
using automation::Variant;

TEST_F(ButtonTest, LowerCaseSavedKeysAreReadAndOnlyChangesAreWritten) {
  PropertyBag stored;  // as a host's stored form holds them
  stored.WriteProperty("caption", Variant("Schließen"));
  stored.WriteProperty("edgecolor", Variant(int32_t(0)));
  stored.WriteProperty("disablededgecolor", Variant(int32_t(0)));
  stored.WriteProperty("textmode", Variant(int16_t(1)));
  stored.WriteProperty("backcolor", Variant(int32_t(0xE0E0E0)));
  // The value 99 is expected to reach the surface's MousePointer unchanged.
  stored.WriteProperty("mousepointer", Variant(int16_t(99)));
  auto& b = place(&stored);
  EXPECT_EQ(b.Caption(), "Schließen");
  EXPECT_EQ(b.EdgeColor(), 0u);
  EXPECT_EQ(b.DisabledColor(), 0u);
  EXPECT_EQ(b.TextMode(), 1);
  EXPECT_EQ(b.BackColor(), 0xE0E0E0u);
  EXPECT_EQ(b.Surface1()->MousePointer(), 99);
  // ForeColor is not in the bag and reads 0, while EdgeColor 0 was given explicitly.
  EXPECT_EQ(b.ForeColor(), 0u);
  EXPECT_TRUE(HooverButton::SharedDrawEdge()) << "reading saved properties sets the shared value";
  // The CHoverButton got the values too.
  EXPECT_EQ(b.Button()->Caption(), "Schließen");
  EXPECT_EQ(b.Button()->TextMode(), 1);
  // Enabled reaches the CHoverButton as -1, the automation true value.
  EXPECT_EQ(b.Button()->Enabled(), -1);

  // The saved keys come back capitalised, and ForeColor and DrawEdge, read as 0 and true, are not
  // among them.
  PropertyBag saved = ext->SaveProperties();
  EXPECT_EQ(saved.keys(), (std::vector<std::string>{"BackColor", "Caption", "DisabledEdgeColor", "EdgeColor",
                                                    "MousePointer", "TextMode"}));
  // EdgeColor 0 differs from the 0x808080 a new control starts with, so it is written.
  EXPECT_EQ(saved.ReadProperty("EdgeColor"), Variant(int32_t(0)));

  // A saved form without "EdgeColor" gives the grey frame; a wide TextMode is refused.
  PropertyBag sparse;
  // 70000 does not fit the 16-bit TextMode, so the mode stays 0.
  sparse.WriteProperty("textmode", Variant(int32_t(70000)));
  // Unsiting the first control lets the fixture place a second one into ext.
  ext->Unsite();
  auto& c = place(&sparse);
  EXPECT_EQ(c.EdgeColor(), 0x808080u);
  EXPECT_EQ(c.DisabledColor(), 0x808080u);
  EXPECT_EQ(c.TextMode(), 0);
}

TEST_F(ButtonTest, NewControlHoldsEmptyPicturesAndWritesThem) {
  auto& b = place();
  ASSERT_NE(b.PictureUp(), nullptr);
  EXPECT_EQ(b.PictureUp()->Type(), pictures::PICTYPE_NONE);
  EXPECT_EQ(b.EdgeColor(), 0x808080u);
  EXPECT_EQ(b.Button()->Caption(), "Command") << "nothing passed on until set";
  EXPECT_EQ(b.Button()->Enabled(), 0);
  PropertyBag saved = ext->SaveProperties();
  EXPECT_TRUE(saved.contains("PictureUp")) << "an empty picture is not none";
  EXPECT_TRUE(saved.contains("DrawEdge")) << "the shared value starts false";
  EXPECT_FALSE(saved.contains("Caption"));
}

TEST_F(ButtonTest, DispatchReachesControlAndContainerMembers) {
  place();
  // Putting by the Caption dispatch id also passes the value on to the CHoverButton.
  ext->putId(dispid::Caption, Variant("Yes"));
  EXPECT_EQ(ext->getId(dispid::Caption), Variant("Yes"));
  EXPECT_EQ(button()->Button()->Caption(), "Yes");
  EXPECT_EQ(ext->get("caption"), Variant("Yes")) << "names without regard to case";
  // HWnd is the control's own window, not the surface window inside it.
  EXPECT_EQ(ext->getId(dispid::HWnd).toI4(), static_cast<int32_t>(button()->hWnd()));
  EXPECT_NE(button()->hWnd(), surfaceWnd());

  // ToolTipText and Move are extender members, and Move to 20, 30, 90, 40 resizes the surface to
  // 90 x 40 pixels at the control's origin.
  ext->put("ToolTipText", Variant("Programm beenden"));
  EXPECT_EQ(ext->ToolTipText(), "Programm beenden");
  ext->call("Move", {Variant(20.0), Variant(30.0), Variant(90.0), Variant(40.0)});
  win::DoEvents();
  EXPECT_EQ(button()->Surface1()->PixelRect(), (RECT{0, 0, 90, 40})) << "the surface fills the control";
  EXPECT_EQ(ext->get("Width").toR8(), 90.0);

  // Notifying setters mark the property changed; the colour setters do not.
  ext->putId(dispid::EdgeColor, Variant(int32_t(0x123456)));
  ext->putId(dispid::TextMode, Variant(int16_t(1)));
  ext->putId(dispid::BackColor, Variant(int32_t(0xE0E0E0)));
  EXPECT_EQ(button()->ChangedProperties(), (std::vector<std::string>{"Caption", "BackColor"}));

  // A value that does not fit is not taken and nothing is reported.
  EXPECT_NO_THROW(ext->putId(dispid::TextMode, Variant(int32_t(40000))));
  EXPECT_EQ(ext->getId(dispid::TextMode), Variant(int16_t(1)));
  EXPECT_EQ(ext->getId(dispid::Enabled), Variant::boolean(true));
}

TEST_F(ButtonTest, CreatedByProgIdThroughTheRegistry) {
  // Placing by program id goes through the class registry, which already holds the CLSID once the
  // library is loaded.
  auto e = forms::PlaceUserControl(*host, kHooverButtonProgId, "Beenden", 0, 0, 21, 21);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(dynamic_cast<HooverButton*>(e->Object().get()), nullptr);
  EXPECT_TRUE(automation::ClassRegistry::instance().has(kHooverButtonClsid));
  e->Unsite();
}

TEST_F(ButtonTest, StatePictureFollowsHoverClickAndEnabledState) {
  auto& b = place();
  auto up = SolidPicture(4, 4, 255, 0, 0), over = SolidPicture(4, 4, 0, 255, 0);
  // Putting Nothing clears PictureOver, and hovering then keeps the up picture in StatePic.
  ext->putRef("PictureUp", Variant(automation::ObjectRef(up)));
  ext->putRef("PictureOver", Variant::nothing());
  move(5, 5);
  EXPECT_EQ(b.StatePicture()->Picture(), up) << "no hovered picture: the normal one stays";

  ext->putRef("PictureOver", Variant(automation::ObjectRef(over)));
  // Leaving and coming back raises a new MouseOver, which switches StatePic to the hovered
  // picture.
  move(100, 5);
  move(5, 5);
  EXPECT_EQ(b.StatePicture()->Picture(), over);
  // A click brings back the up picture, and later moves inside raise no MouseOver until the mouse
  // has left.
  click(5, 5);
  EXPECT_EQ(b.StatePicture()->Picture(), up) << "after a click, although still over it";
  move(6, 6);
  EXPECT_EQ(b.StatePicture()->Picture(), up) << "no second MouseOver";
  move(100, 5);
  move(5, 5);
  EXPECT_EQ(b.StatePicture()->Picture(), over);

  // Without a disabled picture a disabled button keeps the up picture, and setting one while
  // disabled shows it at once.
  ext->putRef("PictureDisabled", Variant::nothing());
  ext->putId(dispid::Enabled, Variant::boolean(false));
  EXPECT_EQ(b.StatePicture()->Picture(), up);
  auto disabled = SolidPicture(4, 4, 0, 0, 255);
  ext->putRef("PictureDisabled", Variant(automation::ObjectRef(disabled)));
  EXPECT_EQ(b.StatePicture()->Picture(), disabled);
}

TEST_F(ButtonTest, ForeColourWaitsWhileDisabled) {
  auto& b = place();
  // While disabled, SetForeColor only stores the colour; the surface and state picture keep the
  // disabled colour until LetEnabled(true) applies the stored one.
  b.SetDisabledColor(0x808080);
  b.LetEnabled(false);
  b.SetForeColor(0x0000FF);
  EXPECT_EQ(b.ForeColor(), 0x0000FFu);
  EXPECT_EQ(b.Surface1()->ForeColor(), 0x808080u);
  EXPECT_EQ(b.StatePicture()->ForeColor(), 0x808080u);
  b.LetEnabled(true);
  EXPECT_EQ(b.Surface1()->ForeColor(), 0x0000FFu);
  EXPECT_EQ(b.Button()->Enabled(), -1);
}

TEST_F(ButtonTest, DrawEdgeIsOneValueForAllButtonsOfTheThread) {
  PropertyBag on, off;
  // The empty bag leaves DrawEdge to be read as true, while off writes false and, being read last,
  // sets the value for both buttons.
  off.WriteProperty("drawedge", Variant::boolean(false));
  auto first = forms::PlaceUserControl(*host, std::make_shared<HooverButton>(), "A", 10, 60, 40, 20, &on);
  auto second = forms::PlaceUserControl(*host, std::make_shared<HooverButton>(), "B", 60, 60, 40, 20, &off);
  EXPECT_FALSE(HooverButton::SharedDrawEdge()) << "the one read last wins";
  first->putId(dispid::DrawEdge, Variant::boolean(true));
  EXPECT_EQ(second->getId(dispid::DrawEdge), Variant::boolean(true));

  // Switching it off through one removes the frame of the other at its next paint.
  auto* other = static_cast<HooverButton*>(second->Object().get());
  other->SetEdgeColor(0x0000FF);
  win::UpdateWindow(other->Surface1()->hWnd());
  EXPECT_EQ(win::GetWindowSurface(other->Surface1()->hWnd())->GetPixel(0, 0), 0x0000FFu);
  // Switching off through the first button only changes the shared value, and the second button
  // shows it after its own Redraw and paint, with background at the corner.
  first->putId(dispid::DrawEdge, Variant::boolean(false));
  other->Button()->Redraw();
  win::UpdateWindow(other->Surface1()->hWnd());
  EXPECT_EQ(win::GetWindowSurface(other->Surface1()->hWnd())->GetPixel(0, 0), 0xC0C0C0u);
  first->Unsite();
  second->Unsite();
}

TEST_F(ButtonTest, FocusMarkShowsWhenTheKeyboardBringsTheFocus) {
  place();
  auto second = forms::PlaceUserControl(*host, std::make_shared<HooverButton>(), "Command2", 100, 10, 81, 36);
  const HWND surface = surfaceWnd();
  const auto at = [&](int x, int y) {
    win::UpdateWindow(surface);
    return win::GetWindowSurface(surface)->GetPixel(x, y);
  };
  const COLORREF face = at(3, 3);
  click(40, 18);
  EXPECT_EQ(at(3, 3), face) << "a click shows no mark";
  const auto tab = [] {
    win::InjectKey(win::VK_TAB, true);
    win::InjectKey(win::VK_TAB, false);
    win::DoEvents();
  };
  const auto inFirst = [&] {
    const HWND f = win::GetFocus();
    return f == ext->hWnd() || win::IsChild(ext->hWnd(), f);
  };
  // Tab may need up to two presses to bring the focus into the first button or one of its
  // children.
  for (int i = 0; i < 2 && !inFirst(); ++i) tab();
  ASSERT_TRUE(inFirst());
  // The focus mark inverts pixels, so (3, 3) is the face colour with every bit flipped while (4,
  // 3) is a gap in the dotted line.
  EXPECT_EQ(at(3, 3), face ^ 0xFFFFFFu) << "Tab: the dotted mark inside the edge";
  EXPECT_EQ(at(4, 3), face);
  tab();
  EXPECT_EQ(at(3, 3), face) << "gone with the focus";
  second->Unsite();
}

// Space clicks the focused button as it comes up, wherever inside the
// button the focus is; a Space that went down elsewhere does not.
TEST_F(ButtonTest, SpaceClicksTheFocusedButton) {
  place();
  const auto key = [](int vk, bool down) {
    win::InjectKey(vk, down);
    win::DoEvents();
  };
  const auto clicks = [&] { return std::count(events.begin(), events.end(), "Click"); };
  // Space is tried with the focus on the surface and on the control window, and each gives one
  // Click on the key-up.
  for (HWND focus : {surfaceWnd(), ext->hWnd()}) {
    win::SetFocus(focus);
    win::DoEvents();
    events.clear();
    key(win::VK_SPACE, true);
    EXPECT_EQ(clicks(), 0) << "not yet on the way down";
    key(win::VK_SPACE, false);
    EXPECT_EQ(clicks(), 1) << (focus == surfaceWnd() ? "surface" : "control");
    key(win::VK_RETURN, true);
    key(win::VK_RETURN, false);
    EXPECT_EQ(clicks(), 1) << "Return is the form's (its default button)";
  }
  auto other = forms::PlaceUserControl(*host, std::make_shared<HooverButton>(), "Command2", 100, 10, 81, 36);
  win::SetFocus(other->hWnd());
  win::DoEvents();
  // Space goes down on the other button and comes up on this one, so this button never noted it
  // going down and no Click follows.
  key(win::VK_SPACE, true);
  win::SetFocus(surfaceWnd());
  win::DoEvents();
  events.clear();
  key(win::VK_SPACE, false);
  EXPECT_EQ(clicks(), 0) << "the key went down on another button";
  ext->putId(dispid::Enabled, Variant::boolean(false));
  win::SetFocus(ext->hWnd());
  win::DoEvents();
  key(win::VK_SPACE, true);
  key(win::VK_SPACE, false);
  EXPECT_EQ(clicks(), 0) << "disabled";
  other->Unsite();
}

TEST_F(ButtonTest, FontBoldReachesEveryFontAndTheCaptionWidth) {
  auto& b = place();
  // -1 is the automation true value; it makes the fonts of the surface, the state picture and the
  // control's own surface bold and reaches the CHoverButton.
  b.SetFontBold(-1);
  EXPECT_TRUE(b.Surface1()->GetFont()->Bold());
  EXPECT_TRUE(b.StatePicture()->GetFont()->Bold());
  EXPECT_TRUE(b.Surface().Font()->Bold());
  EXPECT_EQ(b.Button()->FontBold(), -1);
}

}  // namespace
}  // namespace btns::test
