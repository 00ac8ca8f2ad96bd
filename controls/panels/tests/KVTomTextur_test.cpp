/*
 * Runs one set of tests against two catalogue panels, each built by its PanelCase factory and
 * shown on a live form by the fixture. The tests click or double-click tiles of the panel's file
 * list through their window handles. They pump messages so the panel's events land in an EventLog,
 * then read back the start-drag strings, path changes, captions and tooltips. They cover
 * right-button drag offers, the switch between German and English, and the frame's close and
 * caption-drag events.
 */
#include <gtest/gtest.h>

#include "controls/panels/KVTomObject.h"
#include "controls/panels/KVTomTextur.h"
#include "controls/panels/tests/CatalogueFixture.h"
#include "controls/panels/tests/PanelTestKit.h"
#include "controls/widgets/UserButton.h"

using namespace kevor;
using kevor::test::CatalogueFixture;
using kevor::test::EventLog;

namespace {

// One row per panel type: a factory, the word and extension that frame each drag string, the
// English caption and tooltip expected after the language switch, and whether a right-button
// caption drag moves the frame.
struct PanelCase {
  const char* name;
  std::shared_ptr<KVTomPanel> (*make)();
  const char* kindWord;
  const char* extension;
  const char* english;
  const char* englishTip;
  bool anyButtonDrags;
};

class CataloguePanels : public kevor::test::PanelHost, public ::testing::WithParamInterface<PanelCase> {
 protected:
  // The host is set up first, then the panel is built, placed at 228 x 300 and shown, so tile
  // windows exist before any test clicks them.
  void SetUp() override {
    PanelHost::SetUp();
    panel = GetParam().make();
    ext = Place(panel, GetParam().name, 228, 300);
    ext->SetVisible(true);
    form->Show();
  }
  // at() throws when the list has fewer tiles than i, so a wrong index fails the test instead of
  // reading past the end.
  win32::HWND TileWindow(int i) { return panel->FL().BN().at(static_cast<size_t>(i))->hWnd(); }
  // Press and release at (30, 20) inside the tile; Pump then delivers the queued messages so
  // handlers have run before anything is checked.
  void ClickTile(int i, win::MouseButton button) {
    present::Press(TileWindow(i), 30, 20, button);
    present::Release(TileWindow(i), 30, 20, button);
    Pump();
  }
  // Keeps only start-drag events, taking their first argument, which the tests expect in the form
  // word + "|" + path + extension.
  std::vector<std::string> Offered(const EventLog& log) {
    std::vector<std::string> out;
    for (const auto& e : log.events)
      if (e.number == KVTomPanel::evOnStartDrag) out.push_back(e.args[0].toString());
    return out;
  }

  CatalogueFixture cat;
  std::shared_ptr<KVTomPanel> panel;
  forms::ExtenderRef ext;
};

}  // namespace

TEST_P(CataloguePanels, RightButtonOnACatalogueFileOffersItsPath) {
  EventLog log(*panel);
  // Init with the root as both arguments must raise exactly one event, a path change carrying the
  // root.
  panel->callId(KVTomPanel::DispId::Init, {CatalogueFixture::kRoot, CatalogueFixture::kRoot});
  ASSERT_EQ(log.Numbers(), (std::vector<int>{KVTomPanel::evOnPathChange}));
  EXPECT_EQ(log.events[0].args[0].toString(), CatalogueFixture::kRoot);
  const std::string word = GetParam().kindWord, ext = GetParam().extension;

  // Neither a folder under the right button nor a file under the left is offered, yet the left
  // click still selects tile 3.
  ClickTile(2, win::MouseButton::Right);  // a folder
  ClickTile(3, win::MouseButton::Left);   // a file, but the left button
  EXPECT_TRUE(Offered(log).empty());
  EXPECT_EQ(panel->FL().SelectedItem(), 3);

  ClickTile(3, win::MouseButton::Right);
  ClickTile(5, win::MouseButton::Right);  // its catalogue file is missing: offered all the same
  EXPECT_EQ(Offered(log), (std::vector<std::string>{word + "|" + CatalogueFixture::In(CatalogueFixture::kRoot, "eiche_hell") + ext,
                                                    word + "|" + CatalogueFixture::In(CatalogueFixture::kRoot, "zement") + ext}));

  // Into a folder by double click; its back tile offers nothing either.
  log.Clear();
  // find_if is used because other events may arrive along with the path change.
  present::DoubleClick(TileWindow(2), 30, 20);
  Pump();
  auto path = std::find_if(log.events.begin(), log.events.end(),
                           [](const auto& e) { return e.number == KVTomPanel::evOnPathChange; });
  ASSERT_NE(path, log.events.end());
  EXPECT_EQ(path->args[0].toString(), CatalogueFixture::kWood);
  ClickTile(1, win::MouseButton::Right);
  EXPECT_TRUE(Offered(log).empty());
}

TEST_P(CataloguePanels, LanguageSwitchesBothWays) {
  widgets::PanelFrame& frame = panel->Frame();
  const std::string german = frame.Caption(), germanTip = panel->FindControl("FL")->ToolTipText();
  panel->putId(KVTomPanel::DispId::SetLanguage, int32_t{0});
  EXPECT_EQ(frame.Caption(), german);
  panel->putId(KVTomPanel::DispId::SetLanguage, int32_t{1});
  EXPECT_EQ(frame.Caption(), GetParam().english);
  EXPECT_EQ(panel->FindControl("FL")->ToolTipText(), GetParam().englishTip);
  EXPECT_EQ(frame.CloseSymbol()->ToolTipText(), "Close");
  panel->putId(KVTomPanel::DispId::SetLanguage, int32_t{0});
  EXPECT_EQ(frame.Caption(), german);
  EXPECT_EQ(panel->FindControl("FL")->ToolTipText(), germanTip);

  // The shown folder's way back is re-worded too.
  panel->callId(KVTomPanel::DispId::Init, {CatalogueFixture::kWood, CatalogueFixture::kRoot});
  // In a subfolder, tile 1 is the way back; its caption is compared as raw bytes.
  const auto back = [&] { return panel->FL().BN().at(1)->getId(UserButton::DispId::Caption).toString(); };
  ASSERT_EQ(back(), "Zur\xC3\xBC" "ck");
  panel->putId(KVTomPanel::DispId::SetLanguage, int32_t{1});
  EXPECT_EQ(back(), "Back");
  panel->putId(KVTomPanel::DispId::SetLanguage, int32_t{0});
  EXPECT_EQ(back(), "Zur\xC3\xBC" "ck");
}

TEST_P(CataloguePanels, FrameEventsAndWhichButtonsDragTheCaption) {
  EventLog log(*panel);
  ClickClose(*panel, panel->Frame());
  DragCaption(*panel);
  EXPECT_EQ(log.Numbers(), (std::vector<int>{KVTomPanel::evOnSymbolClick, KVTomPanel::evOnMove}));
  log.Clear();
  // One event is expected only where anyButtonDrags is set, none otherwise.
  DragCaption(*panel, win::MouseButton::Right);  // only the texture panel drags with it
  EXPECT_EQ(log.events.size(), GetParam().anyButtonDrags ? 1u : 0u);
}

// The last lambda names each instance after its PanelCase name.
INSTANTIATE_TEST_SUITE_P(
    Panels, CataloguePanels,
    ::testing::Values(
        PanelCase{"TomTextur", [] { return std::shared_ptr<KVTomPanel>(std::make_shared<KVTomTextur>()); },
                  "TEXTURE", ".BMP", "Textures", "Click right to push the selected texture on the object", true},
        PanelCase{"TomObject", [] { return std::shared_ptr<KVTomPanel>(std::make_shared<KVTomObject>()); },
                  "OBJECT", ".DMO", "3D-Objects", "Click right to pull the selected object into the sketch",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

