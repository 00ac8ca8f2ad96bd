// The device dialog as the 3D control uses it: its selection is the answer,
// however the dialog is left; it cannot be dragged.
#include "controls/services/Mod_Global.h"
#include "controls/services/tests/DialogFixture.h"
#include "controls/widgets/frmDevice.h"
#include "platform/win/Window.h"

namespace kevor::test {
namespace {

// The host's steps: select the current choice, show, read the selection.
bool ChooseHardware(bool hardware) {
  // Mirrors the host. Preselects the current choice, shows the dialog, and reads Option1[0] after
  // it closes. The callback queued by answer plays the user's part while Show runs.
  auto f = std::make_shared<frmDevice>();
  f->Load();
  f->Option1[hardware ? 0 : 1]->SetValue(true);
  f->Show(1);
  win::DoEvents();
  const bool result = f->Option1[0]->Value();
  f->Unload();
  return result;
}

using DeviceTest = DialogTest;

// Whether the dialog closes through Command1 or the Beenden symbol, the result is whatever option
// is selected then. With no click the preselected choice comes back unchanged.
TEST_F(DeviceTest, TheSelectionIsTakenWhicheverWayTheDialogCloses) {
  struct Case {
    bool current;
    int pick;  // option clicked, -1 none
    bool viaCloseSymbol;
    bool want;
  } cases[] = {
      {true, 1, false, false}, {false, -1, false, false}, {false, 0, true, true}, {true, -1, true, true},
  };
  for (const auto& c : cases) {
    answer<frmDevice>([&](frmDevice& f) {
      // The two options must be mutually exclusive from the start, so unequal values mean exactly
      // one is set.
      EXPECT_NE(f.Option1[0]->Value(), f.Option1[1]->Value()) << "exactly one is selected";
      EXPECT_EQ(f.Option1[0]->Value(), c.current);
      if (c.pick >= 0) click(*f.Option1[c.pick]);
      click(c.viaCloseSymbol ? *f.frame.Beenden : *f.Command1);
    });
    EXPECT_EQ(ChooseHardware(c.current), c.want);
  }
}

TEST_F(DeviceTest, TextsByLanguageAndNoDrag) {
  for (int language : {0, 1}) {
    // LanguageCode is global state the dialog reads when it loads: 0 gives German texts, 1
    // English.
    Mod_Global::LanguageCode = language;
    answer<frmDevice>([&](frmDevice& f) {
      EXPECT_EQ(f.frame.Label2->Caption(), language ? "Choose 3D options" : "3D-Optionen auswählen");
      EXPECT_EQ(win::GetWindowText(f.hWnd()), f.frame.Label2->Caption()) << "the window's title";
      EXPECT_EQ(f.Option1[0]->Caption(), language ? "3D Hardware acceleration" : "3D Hardwarebeschleunigung nutzen");
      EXPECT_EQ(f.Option1[1]->Caption(),
                language ? "3D Software rendering (Safemode)" : "3D Software-Rendering (Kompatibilitätsmodus)");
      EXPECT_EQ(captionOf(f.Command1), language ? "Continue" : "Weiter");
      const double left = f.Left(), top = f.Top();
      // The first drag grabs just inside the title label, the second an empty spot of the title
      // strip; neither may move the window.
      drag(f.frame.Picture1->hWnd(), POINT{f.frame.Label2->PixelRect().left + 2, 8}, 30, 30);
      drag(f.frame.Picture1->hWnd(), POINT{150, 12}, 30, 30);
      EXPECT_EQ(f.Left(), left);
      EXPECT_EQ(f.Top(), top);
      click(*f.Command1);
    });
    // This runs the dialog on which the queued callback acts; its result is not needed here.
    ChooseHardware(true);
  }
}

}  // namespace
}  // namespace kevor::test

namespace kevor::test {
namespace {

// Sizes and positions are fixed in pixels; the first option's font must be bold.
TEST_F(DeviceTest, DesignInPixels) {
  answer<frmDevice>([&](frmDevice& f) {
    EXPECT_EQ(f.ScaleWidth(), 294);
    EXPECT_EQ(f.frame.Beenden->PixelRect(), (RECT{276, 1, 297, 22}));
    EXPECT_EQ(f.Option1[0]->PixelRect(), (RECT{9, 41, 295, 59}));
    EXPECT_EQ(f.Option1[1]->PixelRect(), (RECT{9, 65, 289, 83}));
    EXPECT_TRUE(f.Option1[0]->GetFont()->Bold());
    EXPECT_EQ(f.Command1->PixelRect(), (RECT{98, 99, 198, 124}));
    click(*f.Command1);
  });
  ChooseHardware(true);
}

}  // namespace
}  // namespace kevor::test

namespace kevor::test {
namespace {

// Both Enter and Escape end the dialog with the clicked hardware option, so ChooseHardware(false)
// must return true for each key.
TEST_F(DeviceTest, EnterContinuesAndEscapeClosesWithTheSelection) {
  for (int vk : {win::VK_RETURN, win::VK_ESCAPE}) {
    answer<frmDevice>([&](frmDevice& f) {
      click(*f.Option1[0]);
      win::InjectKey(vk, true);
      win::InjectKey(vk, false);
      win::DoEvents();
    });
    EXPECT_TRUE(ChooseHardware(false)) << "key " << vk;
  }
}

}  // namespace
}  // namespace kevor::test
