// The shared dialog frame: dragging the caption bar or the title moves the
// window by the pointer's way; the close button carries its tooltip.
#include "DialogFixture.h"
#include "controls/services/Mod_Global_Boxes.h"
#include "controls/services/frmMsg.h"

namespace kevor::test {
namespace {

using FrameTest = DialogTest;

TEST_F(FrameTest, CaptionBarAndTitleMoveTheWindow) {
  answer<frmMsg>([&](frmMsg& m) {
    const HWND bar = m.frame.Picture1->hWnd();
    const double left = m.Left(), top = m.Top();
    drag(bar, POINT{m.frame.Label2->PixelRect().left + 3, 8}, 40, 25);
    EXPECT_EQ(m.Left(), left + 40 * 15);
    EXPECT_EQ(m.Top(), top + 25 * 15);
    drag(bar, POINT{m.frame.Picture1->PixelRect().width() / 2, 12}, -10, 5);
    EXPECT_EQ(m.Left(), left + 30 * 15);
    EXPECT_EQ(m.Top(), top + 30 * 15);
    EXPECT_EQ(m.MousePointer(), 0) << "the sizing pointer only while moving";
    EXPECT_TRUE(m.Visible());
    EXPECT_EQ(m.frame.Beenden->ToolTipText(), "Programm beenden");
    // Dragging the close button does not move the window.
    drag(m.frame.Beenden->hWnd(), POINT{10, 10}, 30, 30);
    EXPECT_EQ(m.Left(), left + 30 * 15);
    click(*m.Command1);
  });
  Mod_Global::ShowMessageBox("Verschieben", 64, "Titel");
}

}  // namespace
}  // namespace kevor::test
