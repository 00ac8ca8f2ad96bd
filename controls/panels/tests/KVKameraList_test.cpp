/*
 * Drives the camera-position panel the way the 3D control does, through dispatch identifiers.
 * Clear, Add and Redraw fill its list, and a double-click raises event 2 with the row's one-based
 * position. The language setting switches the caption and tooltips until SetCaption replaces the
 * caption, and the frame's close symbol and caption drag raise events 1 and 3.
 */
#include <gtest/gtest.h>

#include "controls/panels/KVKameraList.h"
#include "controls/panels/tests/PanelTestKit.h"
#include "platform/automation/ClassRegistry.h"

using namespace kevor;
using kevor::test::EventLog;

namespace {

class KVKameraListTest : public kevor::test::PanelHost {
 protected:
  void SetUp() override {
    PanelHost::SetUp();
    // The panel is created through the class registry by its ProgId, as a host would create it; if
    // the result is not a KVKameraList the cast yields null and the ASSERT stops the test.
    panel = std::dynamic_pointer_cast<KVKameraList>(automation::CreateObject(KVKameraList::kProgId));
    ASSERT_TRUE(panel);
    ext = Place(panel, "KameraList", 155, 250);
    ext->SetVisible(true);
    form->Show();
  }
  // The host's calls, by dispatch identifier as the 3D control makes them.
  void Fill(const std::vector<std::string>& names) {
    // Redraw comes last, after all the names are in.
    panel->callId(KVKameraList::DispId::Clear);
    for (const auto& n : names) panel->callId(KVKameraList::DispId::Add, {n});
    panel->callId(KVKameraList::DispId::Redraw);
  }

  std::shared_ptr<KVKameraList> panel;
  forms::ExtenderRef ext;
};

}  // namespace

TEST_F(KVKameraListTest, DoubleClickReportsTheViewpointNumberInAddOrder) {
  EventLog log(*panel);
  KVSFL& list = ListOf(*panel);
  // Row 5 of an empty list selects nothing, so the double-click raises nothing.
  DoubleClickRow(*panel, 5, 16);  // an empty list: nothing is selected
  EXPECT_TRUE(log.events.empty());

  Fill({"Eingang", "", "Wohnzimmer"});
  ASSERT_EQ(list.ListCount(), 3);
  EXPECT_EQ(list.Items[0].ItemText, "Eingang");
  // The panel gives every name the same colour, an indent of 2, normal weight and no data.
  EXPECT_EQ(list.Items[0].ItemColor, 0xFFFFFF);
  EXPECT_EQ(list.Items[0].ItemIndent, 2);
  EXPECT_FALSE(list.Items[0].ItemBold);
  EXPECT_TRUE(list.Items[0].ItemData.isMissing());

  DoubleClickRow(*panel, 0, 16);
  DoubleClickRow(*panel, 1, 16);  // an empty name still counts
  // A double-click below the last row keeps row 1 selected, so it reports 2 again.
  DoubleClickRow(*panel, 7, 16);  // below the last row: row 1 stays selected
  // The argument is the row index plus one: row 0 gives 1 and row 1 gives 2.
  ASSERT_EQ(log.Numbers(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(log.events[0].args[0].toI4(), 1);
  EXPECT_EQ(log.events[1].args[0].toI4(), 2);
  EXPECT_EQ(log.events[2].args[0].toI4(), 2);

  log.Clear();
  // An empty fill leaves the list empty, and a later double-click finds no row to report.
  Fill({});
  EXPECT_EQ(list.ListCount(), 0);
  DoubleClickRow(*panel, 0, 16);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(KVKameraListTest, LanguageSwitchesBothWaysAndSetCaptionOverridesIt) {
  widgets::PanelFrame& frame = panel->Frame();
  auto listTip = [&] { return panel->FindControl("FL")->ToolTipText(); };
  EXPECT_EQ(frame.Caption(), "Kamerastandorte");
  EXPECT_EQ(listTip(), "Doppelklicken, um zu dieser Position zu wechseln");
  panel->putId(KVKameraList::DispId::SetLanguage, int32_t{0});
  EXPECT_EQ(frame.Caption(), "Kamerastandorte");
  // Language 0 keeps the German texts and 1 switches to English; switching back restores both the
  // caption and the tooltip.
  panel->putId(KVKameraList::DispId::SetLanguage, int32_t{1});
  EXPECT_EQ(frame.Caption(), "Camerapositions");
  EXPECT_EQ(listTip(), "Double click to jump to this position");
  EXPECT_EQ(frame.CloseSymbol()->ToolTipText(), "Close");
  panel->putId(KVKameraList::DispId::SetLanguage, int32_t{0});
  EXPECT_EQ(frame.Caption(), "Kamerastandorte");
  EXPECT_EQ(listTip(), "Doppelklicken, um zu dieser Position zu wechseln");
  // SetCaption replaces the caption text and also the frame's caption label 1.
  panel->callId(KVKameraList::DispId::SetCaption, {"Ansichten"});
  EXPECT_EQ(frame.Caption(), "Ansichten");
  EXPECT_EQ(frame.CaptionLabel(1)->Caption(), "Ansichten");
  EXPECT_THROW(panel->getId(KVKameraList::DispId::SetLanguage), automation::Error);  // write-only
}

TEST_F(KVKameraListTest, FrameRaisesCloseAndMoveAsTheirNumbers) {
  EventLog log(*panel);
  ClickClose(*panel, panel->Frame());
  DragCaption(*panel);
  ASSERT_EQ(log.Numbers(), (std::vector<int>{1, 3}));
  win32::RECT r;
  win::GetWindowRect(panel->hWnd(), &r);
  // The move event carries the panel window's new screen left and top, as read back with
  // GetWindowRect.
  EXPECT_EQ(log.events[1].args[0].toI4(), r.left);
  EXPECT_EQ(log.events[1].args[1].toI4(), r.top);
  log.Clear();
  // Only a left-button drag of the caption moves the panel and reports it.
  DragCaption(*panel, win::MouseButton::Right);
  EXPECT_TRUE(log.events.empty());
}
