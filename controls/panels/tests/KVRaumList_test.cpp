/*
 * Tests the room-list panel. Its Add takes text, data, bold, text colour, row colour and indent. A
 * double-click raises event 2 with the row's data only for rows whose data is above 0. Its
 * language and frame events follow the same numbering as the camera list.
 */
#include <gtest/gtest.h>

#include "controls/panels/KVRaumList.h"
#include "controls/panels/tests/PanelTestKit.h"

using namespace kevor;
using kevor::test::EventLog;

namespace {

class KVRaumListTest : public kevor::test::PanelHost {
 protected:
  void SetUp() override {
    PanelHost::SetUp();
    panel = std::make_shared<KVRaumList>();
    ext = Place(panel, "RaumList", 155, 250);
    ext->SetVisible(true);
    form->Show();
  }
  std::shared_ptr<KVRaumList> panel;
  forms::ExtenderRef ext;
};

}  // namespace

TEST_F(KVRaumListTest, OnlyRoomRowsReportTheirNumber) {
  EventLog log(*panel);
  KVSFL& list = ListOf(*panel);

  // Floor headings with data 0, rooms with their numbers; one row with negative data.
  struct {
    const char* text;
    int32_t data;
    bool bold;
  } rows[] = {{"Erdgeschoss", 0, true}, {"Küche", 3, false}, {"Flur", -2, false}, {"Bad", 4, false}};
  panel->callId(KVRaumList::DispId::Clear);
  for (const auto& r : rows)
    panel->callId(KVRaumList::DispId::Add, {r.text, r.data, automation::Variant::boolean(r.bold), int32_t{0xFF},
                               int32_t{0x303030}, static_cast<int16_t>(r.bold ? 2 : 12)});
  panel->callId(KVRaumList::DispId::Refresh);
  ASSERT_EQ(list.ListCount(), 4);
  EXPECT_TRUE(list.Items[0].ItemBold);
  EXPECT_EQ(list.Items[1].ItemIndent, 12);
  EXPECT_EQ(list.Items[1].ItemColor, 0xFF);
  EXPECT_EQ(list.Items[1].ItemRowColor, 0x303030);
  EXPECT_EQ(list.Items[1].ItemData.toI4(), 3);

  // Only rows 1 and 3 report. Row 9 lies below the rows, so row 3 stays selected and reports 4 a
  // second time.
  for (int row : {0, 1, 2, 3, 9}) DoubleClickRow(*panel, row, 16);  // 9: below the rows, row 3 stays
  ASSERT_EQ(log.Numbers(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(log.events[0].args[0].toI4(), 3);
  EXPECT_EQ(log.events[1].args[0].toI4(), 4);
  EXPECT_EQ(log.events[2].args[0].toI4(), 4);

  panel->callId(KVRaumList::DispId::Clear);
  EXPECT_EQ(list.ListCount(), 0);
}

TEST_F(KVRaumListTest, LanguageAndFrameEvents) {
  widgets::PanelFrame& frame = panel->Frame();
  EXPECT_EQ(frame.Caption(), "Räume");
  // Language 2 keeps the German tooltip.
  panel->putId(KVRaumList::DispId::SetLanguage, int32_t{2});
  EXPECT_EQ(panel->FindControl("FL")->ToolTipText(), "Doppelklicken, um in einen Raum zu wechseln");
  panel->putId(KVRaumList::DispId::SetLanguage, int32_t{1});
  EXPECT_EQ(frame.Caption(), "Rooms");
  EXPECT_EQ(panel->FindControl("FL")->ToolTipText(), "Double click to jump to this position");
  panel->putId(KVRaumList::DispId::SetLanguage, int32_t{0});
  EXPECT_EQ(frame.Caption(), "R\xC3\xA4ume");

  EventLog log(*panel);
  ClickClose(*panel, frame);
  DragCaption(*panel);
  // Close gives 1 and the caption drag gives 3, as in the camera list.
  EXPECT_EQ(log.Numbers(), (std::vector<int>{1, 3}));
}
