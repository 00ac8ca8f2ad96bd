#include <limits.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <typeinfo>

#include "installer/tests/InstallFixture.h"
#include "installer/tests/SampleArchive.h"
#include "installer/setup/Components.h"
#include "installer/setup/DriverPreparation.h"
#include "installer/setup/Startup.h"
#include "installer/setup/UninstallManifest.h"
#include "installer/uninstall/Uninstaller.h"
#include "installer/wizard/Sequence.h"
#include "installer/wizard/WizardForms.h"
#include "platform/fs/Folders.h"
#include "platform/forms/Framework.h"
#include "platform/forms/ScriptedForms.h"
#include "platform/gdi/Gdi.h"
#include "platform/registry/Registry.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Modal.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"
#include "platform/win/WindowState.h"

namespace {

using namespace pkstub;
using namespace pkstub::wizard;
using installer_test::InstallRoot;
using installer_test::RecordingPage;
using installer_test::Sample;

// A process killed together with its parent waits as a zombie until
// whoever adopts it collects it: it has ended all the same.
// A signal ends a process a moment after it is sent: its end is awaited
// through its handle first (a bounded wait, over at once when it has ended).
bool Ended(int pid) {
  if (const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); handle >= 0) {
    pollfd p{handle, POLLIN, 0};
    ::poll(&p, 1, 10000);
    ::close(handle);
  }
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string line(std::istreambuf_iterator<char>(stat), {});
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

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
  static void Close(forms::Form& f) { f.Unload(); }  // the close box: cancel without the question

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
      [](forms::Form& f) {  // back to the licence, still accepted
        auto& p = dynamic_cast<frm01&>(f);
        EXPECT_TRUE(p.Accept->Value());
        EXPECT_TRUE(p.Command1->Enabled());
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


// The captions of the page's labels, one after another.
std::string LabelTexts(forms::Form& page) {
  std::string all;
  for (const auto& c : page.Controls())
    if (auto* label = dynamic_cast<forms::Label*>(c.get())) all += label->Caption() + "\n";
  return all;
}

// A file that could not be copied, then "abort" and No in "Setup beenden":
// the install goes on without further questions, and the finish page says
// the setup is incomplete, names the file and offers the error list, which
// follows.
TEST_F(Wizard, AnInstallMissingAFileNeverEndsWithThePlainFinishPage) {
  Sample s;
  Load(s.packer.build({}, {.corruptMember = true}));
  State().profile.browserOffer = 0;
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<frmError>(script, [](frmError& e) {
    e.Option1[2]->SetValue(true);
    e.Command1->Click();
  });
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_EQ(b.Caption(), "Setup beenden");
    b.Answer(kIdNo);
  });
  forms::ExpectForm<frmError>(script, [](frmError& e) {
    EXPECT_FALSE(e.Option1[0]->Visible());
    EXPECT_NE(e.Text1->Text().find("zimview.exe"), std::string::npos) << e.Text1->Text();
    e.Command1->Click();
  });
  actions = {On<frm01>([](frm01& p) {
               p.Accept->SetValue(true);
               p.Command1->Click();
             }),
             Next, Next, Next,
             [](forms::Form&) {},  // the install runs from its timer
             On<frm08>([](frm08& p) {
               EXPECT_TRUE(p.ErrorText->Visible());
               EXPECT_EQ(p.Command1->Caption(), "&Fehler anzeigen");
               const std::string texts = LabelTexts(p);
               EXPECT_EQ(texts.find("Setup abgeschlossen"), std::string::npos) << texts;
               EXPECT_NE(texts.find(winfs::ShownPath("C:\\KEVOR\\zimview.exe")), std::string::npos) << texts;
               p.Command1->Click();
             })};
  winfs::MkDir("C:\\KEVOR");
  RunPageSequence();
  EXPECT_EQ(seen, (std::vector<std::string>{"licence", "notes", "components", "target", "install", "finish"}));
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(State().ExitCode, 1) << "an incomplete install ended as a success";
}

// A link planted at the manifest's folder stops the setup before it writes
// anything; going on past the problem dialog, the setup says that nothing
// was installed and ends with a failure.
TEST_F(Wizard, ASetupStoppedBeforeItBeganSaysNothingWasInstalled) {
  namespace fs = std::filesystem;
  fs::create_directories(winfs::Resolve("C:\\outside"));
  winfs::MkDir(State().InstallerDataDir);
  fs::create_directory_symlink(winfs::Resolve("C:\\outside"), winfs::Resolve(State().ManifestDir));
  Sample s;
  Load(s.packer.build());
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<frmError>(script, [](frmError& e) { e.Command1->Click(); });  // ignore and go on
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_NE(b.Text().find("Es wurde nichts installiert."), std::string::npos) << b.Text();
    EXPECT_NE(b.Text().find(winfs::ShownPath(State().ManifestDir)), std::string::npos) << b.Text();
    b.Answer(kIdOk);
  });
  actions = {On<frm01>([](frm01& p) {
               p.Accept->SetValue(true);
               p.Command1->Click();
             }),
             Next, Next, Next, [](forms::Form&) {}};
  winfs::MkDir("C:\\KEVOR");
  RunPageSequence();
  EXPECT_EQ(seen, (std::vector<std::string>{"licence", "notes", "components", "target", "install"}));
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_FALSE(winfs::FileExists("C:\\KEVOR\\zimview.exe"));
  EXPECT_EQ(State().ExitCode, 1);
}

// A package the installed program needs that is missing on this computer:
// the finish page names it and how to install it.
TEST_F(Wizard, FinishPageNamesAMissingPackage) {
  Sample s;
  Load(s.packer.build());
  State().profile.browserOffer = 0;
  State().MissingPackages = {"libwebkit2gtk-4.1-0"};
  actions = {On<frm08>([](frm08& p) {
    const std::string texts = LabelTexts(p);
    EXPECT_NE(texts.find("Debian-Paket libwebkit2gtk-4.1-0"), std::string::npos) << texts;
    EXPECT_NE(texts.find("sudo apt install libwebkit2gtk-4.1-0"), std::string::npos) << texts;
    EXPECT_EQ(p.Command1->Caption(), "&Beenden");
    p.Command1->Click();
  })};
  EXPECT_EQ(RunWizardPage(*std::make_shared<frm08>(), false), kPageNext);
}

// Everything below the user base (files and folders) and the registry's keys.
std::vector<std::string> Everything(const std::filesystem::path& base) {
  std::vector<std::string> out;
  for (const winreg::HKEY root : {winreg::HKEY_CLASSES_ROOT, winreg::HKEY_CURRENT_USER, winreg::HKEY_LOCAL_MACHINE})
    for (uint32_t i = 0;; ++i) {
      std::string key;
      uint32_t cch = 1024;
      if (winreg::RegEnumKeyEx(root, i, &key, &cch) != winreg::ERROR_SUCCESS) break;
      out.push_back(std::to_string(root) + "\\" + key);
    }
  for (const auto& e : std::filesystem::recursive_directory_iterator(base)) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Said "install later" on the notice or cancelled on any page of the wizard,
// the setup leaves no file, folder or registry row behind; cancelled during
// the install, it takes back what it had written.
TEST_F(Wizard, ACancelledSetupLeavesNothing) {
  using Act = std::function<void(forms::Form&)>;
  const Act accept = On<frm01>([](frm01& p) {
    p.Accept->SetValue(true);
    p.Command1->Click();
  });
  struct NoticeUi final : StartupUi {
    bool install = true;
    void Warn(const std::string& text, const std::string&) override { ADD_FAILURE() << text; }
    bool Intro() override { return install; }
  };
  struct Row {
    const char* page;
    std::vector<Act> acts;
    bool duringInstall = false;
  };
  std::shared_ptr<frm07> install;
  const Act cancelInstall = On<frm07>([&](frm07& p) { install = std::static_pointer_cast<frm07>(p.shared_from_this()); });
  const std::vector<Row> rows = {
      {"notice", {}},
      {"licence", {Close}},
      {"notes", {accept, Close}},
      {"components", {accept, Next, Close}},
      {"target", {accept, Next, Next, Close}},
      {"install", {accept, Next, Next, Next, cancelInstall}, true},
      // A logout or kill while a component's row has the focus (last: the
      // quit stays asked for).
      {"components, quit", {accept, Next, On<frm05>([](frm05& p) {
                              p.Rows[0]->SetFocus();
                              win::PostQuitMessage(0);
                            })}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    Sample s;
    Load(s.packer.build());
    const auto before = Everything(base_.path());
    winfs::MkDir("C:\\KEVOR");  // the target page does not ask then (the test's own folder)
    win::ScriptedResponder script;
    script.install();
    if (row.duringInstall) {
      forms::ExpectForm<frmError>(script, [&](frmError& e) {
        install->Command3->Click();  // the question below: Yes
        e.Command1->Click();
      });
      forms::ExpectForm<frmBox>(script, [](frmBox& b) { b.Answer(kIdYes); });
    }
    actions = row.acts;
    next = 0;
    NoticeUi ui;
    ui.install = !row.acts.empty();
    EXPECT_NE(RunInstaller(State().ArchivePath, ui, [] { RunPageSequence(); }), 0) << "a cancel ended as a success";
    EXPECT_EQ(next, actions.size());
    winfs::RmDir("C:\\KEVOR");
    EXPECT_EQ(Everything(base_.path()), before);
    ResetState();
    State().InstallDir = "C:\\KEVOR";
    CloseSharedWindows();
  }
}

// An incomplete install whose finish page is left by its close box stays
// removable: the next start offers it, named by its title, and its removal
// leaves the machine as before; one that completed is not offered.
TEST_F(Wizard, AnIncompleteInstallLeftByTheCloseBoxIsOfferedAtTheNextStart) {
  struct OfferUi final : StartupUi {
    std::vector<UnfinishedInstall> offered;
    void Warn(const std::string& text, const std::string&) override { ADD_FAILURE() << text; }
    void OfferRemoval(const UnfinishedInstall& u) override { offered.push_back(u); }
  };
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete ? "complete" : "incomplete");
    Sample s;
    Load(s.packer.build({}, {.corruptMember = !complete}));
    const auto before = Everything(base_.path());
    win::ScriptedResponder script;
    script.install();
    // The file that cannot be copied or the control that cannot register
    // (no failed install either way), collected; then the list at the end.
    forms::ExpectForm<frmError>(script, [](frmError& e) {
      e.Option1[1]->SetValue(true);
      e.Command1->Click();
    });
    forms::ExpectForm<frmError>(script, [](frmError& e) { e.Command1->Click(); });
    actions = {On<frm01>([](frm01& p) {
                 p.Accept->SetValue(true);
                 p.Command1->Click();
               }),
               Next, Next, Next, [](forms::Form&) {}, Close};
    next = 0;
    winfs::MkDir("C:\\KEVOR");
    OfferUi ui;
    const std::string archive = State().ArchivePath;
    RunInstaller(archive, ui, [] {
      State().profile.browserOffer = 0;
      RunPageSequence();
    });
    EXPECT_TRUE(ui.offered.empty());
    const std::string title = State().profile.title;
    ResetState();
    RunInstaller(archive, ui, [] {});
    EXPECT_EQ(script.pending(), 0u);
    if (complete) {
      EXPECT_TRUE(ui.offered.empty());
      continue;
    }
    ASSERT_EQ(ui.offered.size(), 1u);
    EXPECT_EQ(ui.offered[0].title, title);
    EXPECT_TRUE(kvuninst::RollBack(ui.offered[0].manifest).started);
    winfs::RmDir("C:\\KEVOR");
    EXPECT_EQ(Everything(base_.path()), before);
    ResetState();
    ui.offered.clear();
    RunInstaller(archive, ui, [] {});
    EXPECT_TRUE(ui.offered.empty()) << "offered again after its removal";
    ResetState();
    State().InstallDir = "C:\\KEVOR";
    CloseSharedWindows();
  }
}

// Where next, back and the close box lead from each page, and which pages a
// profile without notes shows.
TEST_F(Wizard, FlowTable) {
  using Act = std::function<void(forms::Form&)>;
  const Act accept = On<frm01>([](frm01& p) {
    p.Accept->SetValue(true);
    p.Command1->Click();
  });
  // Back on the licence page: still accepted, Next goes on at once.
  const Act stillAccepted = On<frm01>([](frm01& p) {
    EXPECT_TRUE(p.Accept->Value());
    EXPECT_TRUE(p.Command1->Enabled());
    p.Command1->Click();
  });
  struct Row {
    const char* name;
    bool notes;
    std::vector<Act> acts;
    std::vector<std::string> seen;
  };
  const std::vector<Row> rows = {
      {"close on the licence", true, {Close}, {"licence"}},
      {"back from notes", true, {accept, Back, Close}, {"licence", "notes", "licence"}},
      {"close on notes", true, {accept, Close}, {"licence", "notes"}},
      {"back from components skips notes", true, {accept, Next, Back, Close},
       {"licence", "notes", "components", "licence"}},
      {"close on components", true, {accept, Next, Close}, {"licence", "notes", "components"}},
      {"back from target", true, {accept, Next, Next, Back, Close},
       {"licence", "notes", "components", "target", "components"}},
      {"close on target", true, {accept, Next, Next, Close}, {"licence", "notes", "components", "target"}},
      {"no notes page", false, {accept, Back, accept, Close}, {"licence", "components", "licence", "components"}},
      {"the licence stays accepted", false, {accept, Back, stillAccepted, Close},
       {"licence", "components", "licence", "components"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Sample s;
    if (!row.notes) s.packer.profile().notes.clear();
    Load(s.packer.build());
    actions = row.acts;
    next = 0;
    seen.clear();
    RunPageSequence();
    EXPECT_EQ(seen, row.seen);
    EXPECT_EQ(next, actions.size());
    EXPECT_FALSE(winfs::FileExists("C:\\KEVOR\\zimview.exe"));
  }
}

// The target page is shown only for links or, with a changeable folder, for
// files into the program folder; the link flags follow the current choice.
TEST_F(Wizard, TargetPageFollowsTheChosenComponents) {
  struct Row {
    uint8_t dirMode;
    bool linksChosen;  // component 1 (the one with links) selected
    bool shown;
    const char* folder;
  };
  for (const Row& row : {Row{0, true, true, "C:\\KEVOR"}, Row{0, false, false, "C:\\KEVOR"},
                         Row{2, false, false, nullptr}, Row{3, true, true, nullptr}}) {
    SCOPED_TRACE(int(row.dirMode) * 10 + row.linksChosen);
    Sample s;
    Load(s.packer.build());
    SetupProfile& p = State().profile;
    p.dirMode = row.dirMode;
    p.components[0].selected = row.linksChosen;
    p.components[1].selected = 1;  // files, but none into "$AppPath"
    State().InstallDir.clear();
    State().HasDesktopLinks = 1;
    seen.clear();
    next = 0;
    actions = {On<frm06>([&](frm06& page) {
      EXPECT_EQ(page.Text1->Enabled(), row.dirMode <= 1);
      EXPECT_EQ(page.Command4->Visible(), row.dirMode <= 1);
      EXPECT_EQ(page.Check2->Enabled(), row.linksChosen);
      page.Command2->Click();
    })};
    const int32_t result = ShowTargetPage();
    EXPECT_EQ(result, row.shown ? kPageBack : kPageNext);
    EXPECT_EQ(seen.size(), row.shown ? 1u : 0u);
    EXPECT_EQ(State().HasDesktopLinks, row.linksChosen ? 1 : 0);
    EXPECT_EQ(State().InstallDir, row.folder ? std::string(row.folder)
                                             : row.dirMode == 2 ? QueryWindowsDir() : QuerySystemDir());
  }
}

TEST_F(Wizard, ComponentPageSumsSizesOncePerTargetAndNeedsAComponentWithFiles) {
  Sample s;
  Load(s.packer.build());
  State().profile.components[0].mandatory = 0;  // lets the test leave the main component out
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_EQ(b.Caption(), "Keine Komponente gew\xC3\xA4hlt!");
    b.Answer(kIdOk);
  });
  const char dec = text::CurrentNumberLocale().decimal;
  auto shown = [dec](const char* figures) { return text::Replace(figures, ".", std::string(1, dec)); };
  actions = {On<frm05>([&](frm05& p) {
    // Program 5000 and uninstaller 2000 bytes; the control (300) in the system folder.
    EXPECT_EQ(p.AppSize->Caption(), shown("0.01 MB (6.84 KB)"));
    EXPECT_EQ(p.SystemSize->Caption(), shown("0.00 MB (0.29 KB)"));
    p.Rows[1]->SetValue(1);
    // The uninstaller again under the same target counts once; 64 bytes more.
    EXPECT_EQ(p.AppSize->Caption(), shown("0.01 MB (6.90 KB)"));
    p.Rows[0]->SetValue(0);
    p.Rows[1]->SetValue(0);
    p.Rows[2]->SetValue(0);
    EXPECT_EQ(p.AppSize->Caption(), shown("0.00 MB (0.00 KB)"));
    p.Command1->Click();  // nothing chosen: the warning
    EXPECT_TRUE(p.IsLoaded());
    p.Rows[1]->SetValue(1);
    p.Command1->Click();
  })};
  EXPECT_EQ(RunWizardPage(*std::make_shared<frm05>(), true), kPageNext);
  EXPECT_EQ(State().profile.components[0].selected, 0);
  EXPECT_EQ(State().profile.components[1].selected, 1);
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_FALSE(Shared().wait) << "the page closes the wait box";
}

TEST_F(Wizard, TargetFolderIsCreatedOnlyWhenConfirmedAndPossible) {
  Sample s;
  Load(s.packer.build());
  State().profile.dirMode = 0;
  winfs::MkDir("C:\\Blocked");
  ASSERT_TRUE(winfs::WriteFileBytes("C:\\Blocked\\file", std::string("x")));
  win::ScriptedResponder script;
  script.install();
  auto answer = [&](const char* title, int result) {
    forms::ExpectForm<frmBox>(script, [title, result](frmBox& b) {
      EXPECT_EQ(b.Caption(), title);
      b.Answer(result);
    });
  };
  answer("Verzeichnis anlegen", kIdNo);
  answer("Verzeichnis anlegen", kIdYes);
  answer("Anlegen nicht m\xC3\xB6glich", kIdOk);
  forms::ExpectForm<frmPath>(script, [](frmPath& d) {
    EXPECT_EQ(d.txtPath->Text(), "C:\\Blocked\\file\\sub");
    d.txtPath->SetText("  D:  ");  // a drive alone gets the maker's folder
    d.cmdOK->Click();
  });
  answer("Verzeichnis anlegen", kIdYes);
  State().InstallDir = "C:\\Blocked\\file\\sub";
  actions = {On<frm06>([&](frm06& p) {
    p.Command1->Click();  // No: stays
    EXPECT_TRUE(p.IsLoaded());
    p.Command1->Click();  // Yes, but a file is in the way
    EXPECT_TRUE(p.IsLoaded());
    p.Command4->Click();  // "Ändern"
    EXPECT_EQ(p.Text1->Text(), "D:\\KEVOR");
    p.Command1->Click();
  })};
  EXPECT_EQ(ShowTargetPage(), kPageNext);
  EXPECT_TRUE(winfs::FolderExists("D:\\KEVOR"));
  EXPECT_EQ(State().MadeFolders, (std::vector<std::string>{"D:\\KEVOR"}));
  EXPECT_EQ(State().InstallDir, "D:\\KEVOR");
  EXPECT_EQ(State().ProgmanGroup, "ZQB Tarnholm Zelbrix");
  EXPECT_EQ(script.pending(), 0u);
}

// A folder from which the desktop could not start the programs ("%", which
// launchers read as a field code, a "\" in its path on this system, a
// control character) is refused on the folder page, before anything is made.
TEST_F(Wizard, FoldersTheDesktopCannotStartFromAreRefusedOnTheFolderPage) {
  winfs::SetDriveRoot('D', std::filesystem::path(base_.path()) / "home\\user");
  const std::pair<const char*, const char*> rows[] = {
      {"C:\\100% KEVOR", "\"%\""}, {"D:\\KEVOR", "\"\\\""}, {"C:\\Tab\there", "mit dem Code 9"}, {"C:\\KEVOR", ""}};
  for (const auto& [folder, refused] : rows) EXPECT_EQ(UnusableInstallDir(folder), refused) << folder;
  // A folder the file system cannot hold is refused, never cut.
  std::string deep = "C:";
  while (deep.size() < PATH_MAX) deep += "\\" + std::string(200, 'd');
  const std::pair<std::string, bool> lengths[] = {{"C:\\" + std::string(255, 'x'), false},
                                                  {"C:\\" + std::string(256, 'x') + "\\KEVOR", true},
                                                  {deep, true}};
  for (const auto& [folder, tooLong] : lengths) EXPECT_EQ(!InstallDirTooLong(folder).empty(), tooLong) << folder.size();

  Sample s;
  Load(s.packer.build());
  State().profile.dirMode = 0;
  State().InstallDir = "C:\\100% KEVOR";
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_EQ(b.Caption(), "Verzeichnis nicht verwendbar");
    EXPECT_NE(b.Text().find("C:\\100% KEVOR\r\n(" + winfs::Resolve("C:\\100% KEVOR").string() + ")\r\nenth\xC3\xA4lt das "
                            "Zeichen \"%\""), std::string::npos) << b.Text();
    b.Answer(kIdOk);
  });
  forms::ExpectForm<frmPath>(script, [](frmPath& d) {
    d.txtPath->SetText("C:\\Hundert Prozent");
    d.cmdOK->Click();
  });
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_EQ(b.Caption(), "Verzeichnis anlegen");
    b.Answer(kIdYes);
  });
  actions = {On<frm06>([&](frm06& p) {
    p.Command1->Click();
    EXPECT_TRUE(p.IsLoaded());
    EXPECT_FALSE(winfs::FolderExists("C:\\100% KEVOR"));
    p.Command4->Click();
    p.Command1->Click();
  })};
  EXPECT_EQ(ShowTargetPage(), kPageNext);
  EXPECT_EQ(State().InstallDir, "C:\\Hundert Prozent");
  EXPECT_TRUE(winfs::FolderExists("C:\\Hundert Prozent"));
  EXPECT_EQ(script.pending(), 0u);
}

// The question before a folder is made shows an "&" as itself (no access
// key) and a long name by its start and end, so that it stays in the box.
TEST_F(Wizard, TheFolderQuestionShowsTheNameAsItStandsAndShortensALongOne) {
  Sample s;
  Load(s.packer.build());
  State().profile.dirMode = 0;
  State().InstallDir = "C:\\Haus & Hof\\" + std::string(200, 'x') + "\\Ende";
  win::ScriptedResponder script;
  script.install();
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_EQ(b.Caption(), "Verzeichnis anlegen");
    EXPECT_NE(b.Text().find("C:\\Haus & Hof\\xxx"), std::string::npos) << b.Text();
    EXPECT_NE(b.Text().find("x\xE2\x80\xA6" "x"), std::string::npos) << b.Text();
    EXPECT_NE(b.Text().find("xxx\\Ende\r\n"), std::string::npos) << b.Text();
    EXPECT_EQ(b.Text().find(std::string(100, 'x')), std::string::npos) << b.Text();
    const auto* label = dynamic_cast<forms::Label*>(b.FindControl("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->UseMnemonic());
    b.Answer(kIdNo);
  });
  actions = {On<frm06>([&](frm06& p) {
    p.Command1->Click();
    EXPECT_TRUE(p.IsLoaded());
    p.Command2->Click();  // back
  })};
  EXPECT_EQ(ShowTargetPage(), kPageBack);
  EXPECT_EQ(script.pending(), 0u);
}

// Cancel while the engine runs is recorded and takes effect after the
// current file; the wizard then ends without the finish page.
TEST_F(Wizard, CancelDuringTheInstallStopsAfterTheCurrentFile) {
  Sample s;
  Load(s.packer.build());
  State().profile.notes.clear();
  win::ScriptedResponder script;
  script.install();
  std::shared_ptr<frm07> install;
  forms::ExpectForm<frmError>(script, [&](frmError& e) {
    ASSERT_TRUE(install);
    EXPECT_TRUE(install->EngineBusy);
    install->Command3->Click();  // the question below: Yes
    EXPECT_TRUE(install->CancelRequested);
    EXPECT_TRUE(install->IsLoaded()) << "the engine ends the page";
    e.Command1->Click();  // ignore this error
  });
  forms::ExpectForm<frmBox>(script, [](frmBox& b) { b.Answer(kIdYes); });
  actions = {On<frm01>([](frm01& p) {
               p.Accept->SetValue(true);
               p.Command1->Click();
             }),
             Next, Next, On<frm07>([&](frm07& p) {
               install = std::static_pointer_cast<frm07>(p.shared_from_this());
               EXPECT_FALSE(p.Command1->Enabled());
               EXPECT_FALSE(p.Command2->Enabled());
             })};
  winfs::MkDir("C:\\KEVOR");
  RunPageSequence();
  EXPECT_EQ(seen, (std::vector<std::string>{"licence", "components", "target", "install"}));
  EXPECT_FALSE(install->IsLoaded());
  EXPECT_EQ(script.pending(), 0u);
}

// The finish page: the red notice and "&Fehler anzeigen" only with collected
// errors; the zone offer changes the four values and nothing else.
TEST_F(Wizard, FinishPageAndZoneOffer) {
  using namespace winreg;
  const char* zone = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3";
  auto set = [&](const char* name, uint32_t v) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, zone, 0, "", 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&v), 4);
    RegCloseKey(key);
  };
  auto get = [&](const char* name) {
    HKEY key = 0;
    uint32_t v = 99, size = 4, type = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, zone, 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<uint8_t*>(&v), &size);
    RegCloseKey(key);
    return v;
  };
  Sample s;
  Load(s.packer.build());
  win::ScriptedResponder script;
  script.install();

  // No zone key: no question.
  State().ErrorMode = kErrorCollect;
  actions = {On<frm08>([](frm08& p) {
    EXPECT_FALSE(p.ErrorText->Visible());
    EXPECT_EQ(p.Command1->Caption(), "&Beenden");
    EXPECT_FALSE(p.Command2->Visible());
    p.Command1->Click();
  })};
  EXPECT_EQ(RunWizardPage(*std::make_shared<frm08>(), false), kPageNext);

  // All allowed already: no question either.
  for (const char* n : {"1200", "1001", "1400", "1405", "1201"}) set(n, 0);
  ZoneOffer();
  set("1201", 3);
  set("1200", 3);
  set("1405", 1);
  // No: the values stay, with a warning.
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_EQ(b.Caption(), "Einstellungen anpassen");
    b.Answer(kIdNo);
  });
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_EQ(b.Caption(), "Eingeschr\xC3\xA4nkte Funktionalit\xC3\xA4t");
    b.Answer(kIdOk);
  });
  ZoneOffer();
  EXPECT_EQ(get("1200"), 3u);
  // Yes on the finish page with errors: the four values become 0.
  State().ErrorList = {"Fehler eins"};
  forms::ExpectForm<frmBox>(script, [](frmBox& b) { b.Answer(kIdYes); });
  forms::ExpectForm<frmBox>(script, [](frmBox& b) {
    EXPECT_EQ(b.Caption(), "\xC3\x84nderungen gespeichert");
    b.Answer(kIdOk);
  });
  actions = {On<frm08>([](frm08& p) {
    EXPECT_TRUE(p.ErrorText->Visible());
    EXPECT_EQ(p.Command1->Caption(), "&Fehler anzeigen");
    p.Command1->Click();
  })};
  next = 0;
  EXPECT_EQ(RunWizardPage(*std::make_shared<frm08>(), false), kPageNext);
  EXPECT_EQ(script.pending(), 0u);
  for (const char* n : {"1200", "1001", "1400", "1405"}) EXPECT_EQ(get(n), 0u) << n;
  EXPECT_EQ(get("1201"), 3u) << "components not marked safe stay refused";
}

// The zone values the offer changed go back on uninstall to what they were
// (gone where there was none), unless changed since; the values it did not
// touch stay as they are.
TEST_F(Wizard, UninstallPutsBackTheZoneValuesTheOfferChanged) {
  using namespace winreg;
  auto zone = [] {
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kInternetZoneKey, 0, "", 0, KEY_READ | KEY_WRITE, nullptr, &key,
                             nullptr), ERROR_SUCCESS);
    return key;
  };
  auto set = [&](const char* name, uint32_t v) {
    HKEY key = zone();
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&v), 4);
    RegCloseKey(key);
  };
  auto get = [&](const char* name) -> std::optional<uint32_t> {
    HKEY key = zone();
    uint32_t v = 0, size = 4, type = 0;
    const bool found = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<uint8_t*>(&v), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found ? std::optional(v) : std::nullopt;
  };
  Sample s;
  Load(s.packer.build());
  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);
  const std::string manifest = *UninstallManifestPath(State().ManifestDir, "ZMX3D");
  winfs::MkDir(State().ManifestDir);
  auto file = ArchiveFile::Open(winfs::Resolve(State().ArchivePath));
  ASSERT_TRUE(WriteUninstallManifest(manifest, ReadSetupArchive(*file).packedDirectory, 0.5));

  set("1200", 3);
  set("1001", 1);
  set("1400", 3);
  set("1201", 3);  // "1405" missing
  win::ScriptedResponder script;
  script.install();
  for (int offer = 0; offer < 2; ++offer) {
    forms::ExpectForm<frmBox>(script, [](frmBox& b) { b.Answer(kIdYes); });
    forms::ExpectForm<frmBox>(script, [](frmBox& b) { b.Answer(kIdOk); });
    ZoneOffer();
    // The person refuses one again: the second offer records that, and keeps
    // the first record of the others.
    if (offer == 0) set("1200", 5);
  }
  EXPECT_EQ(get("1405"), 0u);
  set("1001", 2);  // the person's own change since
  EXPECT_TRUE(kvuninst::RollBack(manifest).started);
  EXPECT_EQ(get("1200"), 5u);
  EXPECT_EQ(get("1400"), 3u);
  EXPECT_EQ(get("1405"), std::nullopt);
  EXPECT_EQ(get("1001"), 2u);
  EXPECT_EQ(get("1201"), 3u);
  EXPECT_FALSE(KeyExists(kevor::CLS_Registry::HKEY_LOCAL_MACHINE, "Software\\KEVOR\\Installer\\ZMX3D"));
}

// A page keeps its size; minimising hides the background picture and
// restoring shows it again below the page.
TEST_F(Wizard, MinimiseAndResize) {
  Sample s;
  Load(s.packer.build());
  ASSERT_GT(State().profile.pictureSize, 0);
  Shared().back = std::make_shared<frmBack>();
  Shared().back->Show();
  actions = {[&](forms::Form& f) {
    const double w = f.Width(), h = f.Height();
    win32::RECT inner{};
    win::GetClientRect(f.hWnd(), &inner);
    EXPECT_EQ(inner.bottom * 15, 5940) << "the buttons at the bottom fit inside";
    f.Move(f.Left(), f.Top(), w + 600, h - 600);
    EXPECT_EQ(f.Width(), w);
    EXPECT_EQ(f.Height(), h);
    win::ShowWindow(f.hWnd(), win::SW_MINIMIZE);
    EXPECT_FALSE(Shared().back->Visible());
    win::ShowWindow(f.hWnd(), win::SW_RESTORE);
    EXPECT_TRUE(Shared().back->Visible());
    Close(f);
  }};
  RunPageSequence();
  EXPECT_EQ(seen, std::vector<std::string>{"licence"});
}

// The finish step prepares the 3D driver once: the installed program that
// opens the project type is started headless on the installed project, as
// a shell script here that leaves a note of how it was started. Whether it
// works, fails or hangs (ended at the limit), the install succeeds and its
// outcome is no error; KV_DRIVER_PREPARATION=off starts nothing.
class DriverPreparationAtFinish : public Wizard {
 protected:
  void SetUp() override {
    Wizard::SetUp();
    DriverPreparation::endWithThePage = false;  // the note is read once it has ended
  }
  void TearDown() override {
    DriverPreparation::endWithThePage = true;
    DriverPreparation::limit = saved;
    unsetenv("KV_DRIVER_PREPARATION");
    Wizard::TearDown();
  }
  // Installs a program that runs `then` after writing its note, and returns the note.
  std::string InstallWith(const std::string& then) {
    const std::string note = winfs::Resolve("C:\\note").string();
    const std::string script = "#!/bin/sh\necho \"$$ $KV_BACKEND $KV_SCREENSHOT_FRAMES $1\" > '" + note + "'\n" + then + "\n";
    Sample s(std::vector<uint8_t>(script.begin(), script.end()));
    s.packer.profile().browserOffer = 0;
    pkpack::SetupFileEntry project;
    project.name = "DEMOHAUS.ZUV";
    project.dirMacro = "$AppPath";
    project.subFolder = "\\Projekte";
    s.packer.addFile(0, project, installer_test::Pattern(100, 9));
    Load(s.packer.build());
    // The sample's control library is no library: not registered here.
    for (SetupComponent& c : State().profile.components)
      for (SetupFileEntry& e : c.files) e.register_ = 0;
    actions = {On<frm01>([](frm01& p) {
                 p.Accept->SetValue(true);
                 p.Command1->Click();
               }),
               Next, Next, Next, [](forms::Form&) {},
               On<frm08>([](frm08& p) {
                 EXPECT_FALSE(p.ErrorText->Visible());
                 EXPECT_NE(LabelTexts(p).find("Setup abgeschlossen"), std::string::npos);
                 p.Command1->Click();
               })};
    winfs::MkDir("C:\\KEVOR");
    RunPageSequence();
    EXPECT_EQ(seen, (std::vector<std::string>{"licence", "notes", "components", "target", "install", "finish"}));
    EXPECT_EQ(State().ExitCode, 0);
    EXPECT_EQ(State().ErrorCount(), 0);
    std::ifstream in(note);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::chrono::milliseconds saved = DriverPreparation::limit;
};

TEST_F(DriverPreparationAtFinish, StartsTheInstalledProgramHeadlessOnTheInstalledProject) {
  const std::string note = InstallWith("exit 0");
  EXPECT_NE(note.find(" headless 1 " + winfs::Resolve("C:\\KEVOR\\Projekte\\DEMOHAUS.ZUV").string()), std::string::npos)
      << note;
}

TEST_F(DriverPreparationAtFinish, AFailedPreparationLeavesASuccessfulInstall) {
  EXPECT_FALSE(InstallWith("kill -SEGV $$").empty());
}

TEST_F(DriverPreparationAtFinish, AHangingPreparationIsEndedAtTheLimit) {
  DriverPreparation::limit = std::chrono::milliseconds(200);
  const std::string note = InstallWith("exec sleep 60");
  ASSERT_FALSE(note.empty());
  const int pid = std::atoi(note.c_str());
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(Ended(pid)) << "the preparation still runs";
}

// Ended with the finish page, the preparation is gone at once with its
// folder; let go (as when the setup is killed), it ends at its limit and
// removes its folder itself.
TEST_F(DriverPreparationAtFinish, EndedWithThePageOrLetGoItLeavesNoFolder) {
  DriverPreparation::endWithThePage = true;
  {
    DriverPreparation preparation("/bin/sleep", "60");
    const std::filesystem::path folder = preparation.folder();
    const auto start = std::chrono::steady_clock::now();
    preparation.end();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000)) << "waited for it";
    EXPECT_FALSE(folder.empty() || std::filesystem::exists(folder));
  }
  DriverPreparation::limit = std::chrono::milliseconds(200);
  const std::string note = winfs::Resolve("C:\\note").string();
  const std::string script = winfs::Resolve("C:\\prepare.sh").string();
  std::ofstream(script) << "#!/bin/sh\necho $$ > '" << note << "'\nexec sleep 60\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::optional<DriverPreparation> preparation(std::in_place, script, "/nowhere/DEMOHAUS.ZUV");
  const int shell = preparation->pid();
  const std::filesystem::path folder = preparation->folder();
  ASSERT_GT(shell, 0);
  ASSERT_FALSE(folder.empty());
  const auto start = std::chrono::steady_clock::now();
  preparation->release();
  preparation.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100)) << "waited for it";
  // Its end, seen through its handle.
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, shell, 0));
  ASSERT_GE(handle, 0);
  pollfd p{handle, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 20000), 1) << "still runs";
  ::close(handle);
  EXPECT_FALSE(std::filesystem::exists(folder));
  std::ifstream in(note);
  const int program = std::atoi(std::string(std::istreambuf_iterator<char>(in), {}).c_str());
  if (program > 0) EXPECT_TRUE(Ended(program)) << "the program still runs";
}

// Without an absolute cache folder there is nothing to fill: nothing starts.
TEST_F(DriverPreparationAtFinish, ARelativeCacheFolderIsIgnored) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const std::string saved = cache ? cache : "";
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("XDG_CACHE_HOME", "relcache", 1);
  ::setenv("HOME", "relhome", 1);
  const DriverPreparation preparation("/bin/true", "/nowhere/DEMOHAUS.ZUV");
  EXPECT_EQ(preparation.pid(), 0);
  ::setenv("HOME", savedHome.c_str(), 1);
  if (cache) ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CACHE_HOME");
  ::setenv("XDG_CACHE_HOME", "relcache", 1);
  EXPECT_EQ(winfs::XdgFolder("XDG_CACHE_HOME", ".cache"), std::filesystem::path(savedHome) / ".cache");
  if (cache) ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(DriverPreparationAtFinish, TheSwitchTurnsItOff) {
  setenv("KV_DRIVER_PREPARATION", "off", 1);
  EXPECT_EQ(InstallWith("exit 0"), "");
}

}  // namespace
