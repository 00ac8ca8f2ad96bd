#include <gtest/gtest.h>

#include <typeinfo>

#include "installer/tests/InstallFixture.h"
#include "installer/tests/SampleArchive.h"
#include "installer/wizard/Sequence.h"
#include "installer/wizard/WizardForms.h"
#include "platform/forms/Framework.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Modal.h"

namespace {

using namespace pkstub;
using namespace pkstub::wizard;
using installer_test::InstallRoot;
using installer_test::Sample;

// Pages shown headless; each visit is answered by the next action.
class Wizard : public InstallRoot {
 protected:
  void SetUp() override {
    InstallRoot::SetUp();
    forms::ResetFramework();
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    win::SetUnexpectedModalHandler([this](const std::string& what) { unexpected.push_back(what); });
    SetPageShownHook([this](forms::Form& page) {
      seen.push_back(Name(page));
      ASSERT_LT(next, actions.size()) << "no action for " << seen.back();
      actions[next++](page);
    });
  }
  void TearDown() override {
    SetPageShownHook(nullptr);
    CloseSharedWindows();
    forms::ResetFramework();
    forms::Font::SetFaceOverride("");
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    InstallRoot::TearDown();
  }
  static std::string Name(forms::Form& page) {
    if (dynamic_cast<frm01*>(&page)) return "licence";
    if (dynamic_cast<frmComment*>(&page)) return "notes";
    if (dynamic_cast<frm05*>(&page)) return "components";
    if (dynamic_cast<frm06*>(&page)) return "target";
    if (dynamic_cast<frm07*>(&page)) return "install";
    if (dynamic_cast<frm08*>(&page)) return "finish";
    return typeid(page).name();
  }
  template <class P>
  static std::function<void(forms::Form&)> On(std::function<void(P&)> act) {
    return [act](forms::Form& f) { act(dynamic_cast<P&>(f)); };
  }
  static void Next(forms::Form& f) { dynamic_cast<WizardPage&>(f).Command1->Click(); }
  static void Back(forms::Form& f) { dynamic_cast<WizardPage&>(f).Command2->Click(); }

  std::vector<std::function<void(forms::Form&)>> actions;
  size_t next = 0;
  std::vector<std::string> seen;
  std::vector<std::string> unexpected;
};

TEST_F(Wizard, PagesFollowNextAndBackAndRebuildFromTheState) {
  Sample s;
  s.packer.component(1).selected = 1;
  Load(s.packer.build());
  State().profile.pictureSize = 0;
  State().profile.dirMode = 0;
  win::ScriptedResponder script;
  script.install();
  // The ocx of the sample cannot register: its error is collected.
  forms::ExpectForm<frmError>(script, [](frmError& e) {
    e.Option1[1]->SetValue(true);
    e.Command1->Click();
  });
  forms::ExpectForm<frmError>(script, [](frmError& e) {
    EXPECT_FALSE(e.Option1[0]->Visible());
    EXPECT_NE(e.Text1->Text().find("Fehler beim Registrieren"), std::string::npos);
    e.Command1->Click();
  });

  actions = {
      On<frm01>([](frm01& p) {
        EXPECT_FALSE(p.Command1->Enabled());
        p.Accept->SetValue(true);
        EXPECT_TRUE(p.Command1->Enabled());
        p.Decline->SetValue(true);
        EXPECT_FALSE(p.Command1->Enabled());
        p.Accept->SetValue(true);
        p.Command1->Click();
      }),
      On<frmComment>([](frmComment& p) {
        EXPECT_EQ(p.Text3->Text(), "Bitte lesen.\r\nZweite Zeile.");
        p.Command1->Click();
      }),
      On<frm05>([](frm05& p) {
        ASSERT_EQ(p.Rows.size(), 3u);
        EXPECT_EQ(p.Rows[0]->Value(), 2) << "mandatory: checked and greyed";
        EXPECT_EQ(p.Rows[1]->Value(), 1);
        p.Rows[1]->SetValue(0);  // unchecks the optional component
        EXPECT_EQ(State().profile.components[1].selected, 0);
        p.Rows[0]->SetValue(0);  // a mandatory row stays
        EXPECT_EQ(p.Rows[0]->Value(), 2);
        p.Command2->Click();
      }),
      [](forms::Form& f) {  // back to the licence, which starts over
        auto& p = dynamic_cast<frm01&>(f);
        EXPECT_FALSE(p.Command1->Enabled());
        p.Accept->SetValue(true);
        p.Command1->Click();
      },
      Next,  // notes again
      On<frm05>([](frm05& p) {
        EXPECT_EQ(p.Rows[1]->Value(), 0) << "the choice survives";
        p.Command1->Click();
      }),
      On<frm06>([](frm06& p) {
        EXPECT_EQ(p.Text1->Text(), "C:\\KEVOR");
        EXPECT_TRUE(p.Check1->Enabled());
        p.Check2->SetValue(0);  // no desktop link
        p.Command2->Click();
      }),
      Next,  // components
      On<frm06>([](frm06& p) {
        EXPECT_EQ(p.Check2->Value(), 0) << "rebuilt from the state";
        p.Command1->Click();  // the folder exists: no question
      }),
      [](forms::Form&) {},  // the install runs from its timer
      Next,                 // finish: shows the error list afterwards
  };
  winfs::MkDir("C:\\KEVOR");
  State().InstallDir = "";
  RunPageSequence();

  EXPECT_EQ(seen, (std::vector<std::string>{"licence", "notes", "components", "licence", "notes", "components",
                                            "target", "components", "target", "install", "finish"}));
  EXPECT_TRUE(winfs::FileExists("C:\\KEVOR\\zimview.exe"));
  EXPECT_FALSE(winfs::FileExists("C:\\KEVOR\\Database\\objects\\Stuhl.thn"));
  EXPECT_EQ(State().CreateDesktopLinks, 0);
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(Wizard, CancelAsksAndEndsTheWizard) {
  Sample s;
  Load(s.packer.build());
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_NE(b.Text().find("abbrechen"), std::string::npos);
    b.Answer(kIdNo);
  });
  forms::ExpectForm<frmBox>(script, [](frmBox& b) { b.Answer(kIdYes); });
  actions = {On<frm01>([](frm01& p) {
    p.Command3->Click();
    EXPECT_TRUE(p.IsLoaded()) << "No keeps the page";
    p.Command3->Click();
  })};
  RunPageSequence();
  EXPECT_EQ(seen, std::vector<std::string>{"licence"});
  EXPECT_FALSE(winfs::FileExists("C:\\KEVOR\\zimview.exe"));
}

}  // namespace
