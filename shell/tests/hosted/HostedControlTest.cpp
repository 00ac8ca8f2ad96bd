// The web-page installer control on the portal's offer page inside the main
// window: its "Projekt öffnen" opens the project here. A program of its own,
// so that only it carries the control's library.
#include "../PortalFixture.h"
#include "web_control/TControl.h"

namespace zimtest {
namespace {

TEST_F(PortalTest, TheOfferPagesControlOpensItsProjectInThisWindow) {
  std::vector<std::string> started;
  kvzmrt::SetProcessHooks({[&](const std::string& program, const std::vector<std::string>&) -> std::optional<int> {
                             started.push_back(program);
                             return 100;
                           },
                           [](int) { return false; }});
  Start();
  ASSERT_TRUE(Shown("/index.php4?modul=200&client=zimmerix"));
  // The control finds this program through the "emo:" open command it wrote at the start.
  form->Browser->Navigate2(portal.url("/angebot.html"));
  ASSERT_TRUE(Shown("/angebot.html"));
  ASSERT_TRUE(PumpUntil([&] { return form->Browser->PageControls().size() == 1; }));
  const auto objects = form->Browser->PageControls();
  const auto control = std::dynamic_pointer_cast<kvzmrt::TControl>(objects[0]->Object());
  ASSERT_TRUE(control);
  ASSERT_EQ(control->ShownPanel(), control->HolderAllOK);
  Fake3D::Log().clear();
  control->lblOpenProject->Click();
  kvzmrt::SetProcessHooks({});
  EXPECT_TRUE(started.empty()) << "a second program was started: " << started.front();
  ASSERT_FALSE(Fake3D::Log().empty());
  EXPECT_EQ(Fake3D::Log().front(), "LoadFile(" + portal.url("/objekte/DEMOHAUS.ZUV") + ")");
  EXPECT_TRUE(form->KV3D->Visible());
  EXPECT_EQ(form->PortalOpened, 1);
}

}  // namespace
}  // namespace zimtest
