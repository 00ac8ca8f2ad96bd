#include <gtest/gtest.h>

#include "controls/panels/KVKameraList.h"
#include "controls/panels/tests/PanelTestKit.h"
#include "platform/automation/ClassRegistry.h"

using namespace kevor;
using kevor::test::ClickRow;
using kevor::test::EventLog;
using kevor::test::ListOf;

namespace {

// The host's calls, by dispatch identifier as the 3D control makes them.
void Fill(automation::Dispatch& panel, const std::vector<std::string>& names) {
  panel.callId(0x60030000);
  for (const auto& n : names) panel.callId(0x60030001, {n});
  panel.callId(0x60030002);
}

}  // namespace

TEST(KVKameraList, DoubleClickReportsTheViewpointNumberInAddOrder) {
  auto obj = automation::CreateObject(KVKameraList::kProgId);
  auto& panel = dynamic_cast<KVKameraList&>(*obj);
  EventLog log(panel);
  KVSFL& list = ListOf(panel.FL());

  list.DblClick();  // nothing selected yet
  EXPECT_TRUE(log.events.empty());

  Fill(panel, {"Eingang", "", "Wohnzimmer"});
  ASSERT_EQ(list.ListCount(), 3);
  EXPECT_EQ(list.Items[0].ItemText, "Eingang");
  EXPECT_EQ(list.Items[0].ItemColor, 0xFFFFFF);
  EXPECT_EQ(list.Items[0].ItemIndent, 2);
  EXPECT_FALSE(list.Items[0].ItemBold);
  EXPECT_TRUE(list.Items[0].ItemData.isMissing());

  ClickRow(list, 0, 1, 16);
  list.DblClick();
  ClickRow(list, 1, 1, 16);  // an empty name still counts
  list.DblClick();
  ClickRow(list, 7, 1, 16);  // below the last row: the selection stays on row 1
  list.DblClick();
  ASSERT_EQ(log.Numbers(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(log.events[0].args[0].toI4(), 1);
  EXPECT_EQ(log.events[1].args[0].toI4(), 2);
  EXPECT_EQ(log.events[2].args[0].toI4(), 2);

  log.Clear();
  Fill(panel, {});
  EXPECT_EQ(list.ListCount(), 0);
  list.DblClick();
  EXPECT_TRUE(log.events.empty());
}

TEST(KVKameraList, EnglishStaysAndSetCaptionOverridesIt) {
  KVKameraList panel;
  EXPECT_EQ(panel.Caption(), "Kamerastandorte");
  panel.putId(0x68030004, int32_t{0});
  EXPECT_EQ(panel.Caption(), "Kamerastandorte");
  panel.putId(0x68030004, int32_t{1});
  panel.putId(0x68030004, int32_t{0});
  EXPECT_EQ(panel.Caption(), "Camerapositions");
  EXPECT_EQ(panel.ListToolTip(), "Double click to jump to this position");
  EXPECT_EQ(panel.CloseToolTip(), "Close");
  panel.callId(0x60030003, {"Ansichten"});
  EXPECT_EQ(panel.Caption(), "Ansichten");
  EXPECT_THROW(panel.getId(0x68030004), automation::Error);  // write-only

  EventLog log(panel);
  panel.CloseSymbolClick();
  panel.Moved(40, -3);
  ASSERT_EQ(log.Numbers(), (std::vector<int>{1, 3}));
  EXPECT_EQ(log.events[1].args[1].toI4(), -3);
}
