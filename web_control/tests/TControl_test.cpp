#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "LoopbackServer.h"
#include "controls/services/CLS_Registry.h"
#include "controls/services/tests/TransferFixture.h"
#include "download_control/PublicHTTP.h"
#include "installer/tests/SampleArchive.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/pagehost/PageDocument.h"
#include "platform/webengine/EngineBrowser.h"
#include "platform/webengine/testing/EngineDisplay.h"
#include "platform/webengine/testing/PageServer.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/gdi/Gdi.h"
#include "platform/net/CurlReader.h"
#include "platform/net/ScriptedReader.h"
#include "platform/registry/Registry.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/WindowPos.h"
#include "web_control/PageRules.h"
#include "web_control/TControl.h"

extern char** environ;

namespace kvzmrt {
namespace {

TEST(PageRules, EstimatesPerLine) {
  struct Case {
    int64_t size, rate;
    const char* text;
  } cases[] = {
      {5000000, kRateModem, "ca. 23 Min. 8 Sek."},
      {5000000, kRateISDN, "ca. 10 Min. 25 Sek."},
      {5000000, kRateDSL, "ca. 52 Sek."},
      {20000000, kRateModem, "ca. 1 Std. 32 Min. 35 Sek."},
      {20000000, kRateDSL, "ca. 3 Min. 28 Sek."},
      {3600, kRateModem, "ca. 1 Sek."},
      {3600, kRateISDN, "Unbekannt"},
      {3600, kRateDSL, "Unbekannt"},
      {0, kRateModem, "Unbekannt"},
      {3600 * 3600, kRateModem, "ca. 1 Std. 0 Min. 0 Sek."},
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadEstimate(c.size, c.rate), c.text) << c.size << " / " << c.rate;
}

TEST(PageRules, SizeText) {
  EXPECT_EQ(SizeFromText(" 5000000 "), 5000000);
  EXPECT_EQ(SizeFromText("2.5"), 2);  // halves to even
  EXPECT_EQ(SizeFromText(""), 0);
  EXPECT_EQ(SizeFromText("viel"), 0);
  EXPECT_EQ(SizeFromText("-5"), 0);
  EXPECT_EQ(SizeFromText("1e300"), 0);
}

// Addresses as the transfer library reads them: what is compared is the
// host and port it would connect to.
TEST(PageRules, InstallerOrigins) {
  const char* list = "https://www.kevor.example; https://dl.kevor.example:8443, https://[::1]:8443";
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://www.kevor.example/setup/zimsetup.exe", true},
      {"HTTPS://WWW.KEVOR.EXAMPLE:443/zimsetup.exe", true},
      {"https://%77ww.kevor.example/zimsetup.exe", true},  // the host curl connects to
      {"https://dl.kevor.example:8443/z.exe", true},
      {"https://[::1]:8443/z.exe", true},
      {"https://[::1]/z.exe", false},
      {"https://[0:0:0:0:0:0:0:1]:8443/z.exe", true},
      {"http://www.kevor.example/setup/zimsetup.exe", false},  // not https
      {"https://dl.kevor.example/z.exe", false},                // other port
      {"https://dl.kevor.example:08443/z.exe", true},
      {"https://www.kevor.example.evil.example/z.exe", false},
      {"https://www.kevor.example@evil.example/z.exe", false},
      {"https://www.kevor.example\\@evil.example/KVSETUP", false},  // "\" does not end the host
      {"https://www.kevor.example%5C@evil.example/KVSETUP", false},
      {"https://www.kevor.example%2F@evil.example/z.exe", false},
      {"https://www.kevor.example:443@evil.example/z.exe", false},
      {"https://user:pw@www.kevor.example/z.exe", false},
      {"https://www.kevor.example#@evil.example/z.exe", true},  // a fragment, fetched from the maker
      {"https://[fe80::1%25eth0]:8443/z.exe", false},
      {"ftp://www.kevor.example/z.exe", false},
      {"zimsetup.exe", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(InstallerOriginAllowed(c.url, list), c.allowed) << c.url;
  EXPECT_TRUE(InstallerOriginAllowed("https://www.kevor.example/z.exe", kDefaultInstallerOrigins));
  EXPECT_FALSE(InstallerOriginAllowed("http://www.kevor.example/z.exe", "http://www.kevor.example"));
  EXPECT_FALSE(InstallerOriginAllowed("http://127.0.0.1:8080/z.exe", "http://127.0.0.1:8080"));
  // The transfer is given the address as the parser wrote it back.
  EXPECT_EQ(InstallerAddress("https://%77ww.kevor.example/a.exe", list), "https://www.kevor.example/a.exe");
}

TEST(PageRules, ProgressRoundsHalvesToEven) {
  EXPECT_EQ(ProgressText(2560, 1536), "2 KBytes von 2 KBytes geladen");  // 1.5 -> 2, 2.5 -> 2
  EXPECT_EQ(ProgressText(3584, 0), "0 KBytes von 4 KBytes geladen");     // 3.5 -> 4
}

TEST(PageRules, PlannerPathFromEitherCommandForm) {
  const char* path = "Z:\\opt\\kevor\\ZIMVIEW.EXE";
  for (const char* cmd : {"\"Z:\\opt\\kevor\\ZIMVIEW.EXE\"\"%1\"", "\"Z:\\opt\\kevor\\ZIMVIEW.EXE\" \"%1\"",
                          "  Z:\\opt\\kevor\\ZIMVIEW.EXE   ", "\"Z:\\opt\\kevor\\ZIMVIEW.EXE\" %1 %1"})
    EXPECT_EQ(PlannerPathFromCommand(cmd), path) << cmd;
  EXPECT_EQ(PlannerPathFromCommand("\"%1\""), "");
}

TEST(PageRules, ProjectReferences) {
  struct Case {
    const char* ref;
    const char* page;
    const char* result;  // null: refused
  } cases[] = {
      // relative on a served page: folder, "/", the reference as it stands
      {"projekte\\haus.zuv", "http://portal.example/angebote/seite.html",
       "http://portal.example/angebote/projekte\\haus.zuv"},
      {"haus.zuv", "https://portal.example/a/b.html", "https://portal.example/a/haus.zuv"},
      // local page: folder, "\", reference, "file://" dropped
      {"haus.zuv", "file://C:\\Portal\\seite.html", "C:\\Portal\\haus.zuv"},
      {"haus.zuv", "C:\\Portal\\seite.html", "C:\\Portal\\haus.zuv"},
      {"haus.zuv", "file:///home/u/portal/seite.html", "/home/u/portal\\haus.zuv"},
      // absolute references unchanged
      {"D:\\Projekte\\haus.zuv", "http://x/y.html", "D:\\Projekte\\haus.zuv"},
      {"HTTP://portal.example/haus.zuv", "http://x/y.html", "HTTP://portal.example/haus.zuv"},
      {"zuv://portal.example/haus.zuv", "http://x/y.html", "zuv://portal.example/haus.zuv"},
      {"EMO:haus", "http://x/y.html", "EMO:haus"},
      {"ftp://portal.example/haus.zuv", "http://x/y.html", "ftp://portal.example/haus.zuv"},
      // other schemes and control characters never reach the program
      {"file:C:\\haus.zuv", "http://x/y.html", nullptr},
      {"javascript:alert(1)", "http://x/y.html", nullptr},
      {"smb://host/share/haus.zuv", "http://x/y.html", nullptr},
      {"haus.zuv", "data:text/html,<p>", nullptr},
      {"haus.zuv\n--other", "http://x/y.html", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = ResolveProjectReference(c.ref, c.page);
    if (c.result)
      EXPECT_EQ(r.value_or("<refused>"), c.result) << c.ref << " on " << c.page;
    else
      EXPECT_FALSE(r) << c.ref << " gave " << *r;
  }
}

// A page with fixed element values.
class FakePage : public pagehost::PageDocument {
 public:
  std::string url = "http://127.0.0.1/portal/angebot.html";
  std::map<std::string, std::string> values;
  std::string Url() const override { return url; }
  std::optional<std::string> ElementValue(std::string_view name) const override {
    auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

struct Started {
  std::string program;
  std::vector<std::string> args;
};

class TControlTest : public kevor::test::TransferTest {
 protected:
  winfs::ScopedUserBase base;
  FakePage page;
  std::vector<Started> started;
  std::map<int, bool> running;
  std::shared_ptr<forms::Form> form;
  std::shared_ptr<TControl> ctl;
  forms::ExtenderRef site;

  void SetUp() override {
    TransferTest::SetUp();
    // The control's temporary folders (and the left-overs it removes) in the user base.
    std::filesystem::create_directories(base.path() / "temp");
    setenv("TEMP", (base.path() / "temp").c_str(), 1);
    winreg::SetStoreFile({});
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    SetProcessHooks({[this](const std::string& p, const std::vector<std::string>& a) -> std::optional<int> {
                       started.push_back({p, a});
                       running[int(100 + started.size())] = true;
                       return int(100 + started.size());
                     },
                     [this](int pid) { return running[pid]; }});
    form = std::make_shared<forms::Form>();
    form->Load();
    pagehost::RegisterPageDocument(form->hWnd(), &page);
  }
  // Places the control on the page as it stands; showing it chooses the panel.
  void Place() {
    ctl = std::dynamic_pointer_cast<TControl>(automation::ClassRegistry::instance().create(TControl::kProgId));
    ASSERT_TRUE(ctl);
    site = forms::PlaceUserControl(*form, ctl, "TControl1", 0, 0, 3000, 3000);
  }
  void TearDown() override {
    pagehost::RegisterPageDocument(form->hWnd(), nullptr);
    form->Unload();
    form.reset();
    site.reset();
    ctl.reset();
    SetProcessHooks({});
    forms::Font::SetFaceOverride("");
    unsetenv("TEMP");
    TransferTest::TearDown();
  }

  // The open command as the main program writes it, for a program file.
  std::filesystem::path Install(const std::string& content = "#!/bin/sh\n") {
    const std::filesystem::path exe = base.path() / "kevor" / "ZIMVIEW.EXE";
    std::filesystem::create_directories(exe.parent_path());
    std::ofstream(exe, std::ios::binary) << content;
    WriteCommand("\"" + winfs::ToWindows(exe) + "\"\"%1\"");
    return exe;
  }
  // The installer program with our setup archive behind it, as the packer
  // builds it.
  static std::string Installer() {
    installer_test::Sample sample;
    const std::string stub = "#!/bin/sh\nexit 0\n";
    const auto bytes = sample.packer.build(std::span(reinterpret_cast<const uint8_t*>(stub.data()), stub.size()));
    return std::string(bytes.begin(), bytes.end());
  }
  static constexpr const char* kSetupUrl = "https://www.kevor.example/setup/zimsetup.exe";
  void OfferDownload(const std::string& url = kSetupUrl) {
    page.values["ZMRDownload"] = url;
    page.values["ZMRFSize"] = "5000000";
    page.values["ZMRProject"] = "haus.zuv";
    Place();
    ASSERT_EQ(ctl->ShownPanel(), ctl->HolderNotInstalled);
  }
  static void WriteCommand(const std::string& command) {
    kevor::CLS_Registry reg;
    reg.ClassKey(kevor::CLS_Registry::HKEY_CLASSES_ROOT);
    reg.SectionKey("emo\\Shell\\open\\command");
    reg.CreateKey();
    reg.ValueKey("");
    reg.ValueType(1);
    reg.Value(automation::Variant(command));
  }
};

TEST_F(TControlTest, FixedSizeAndIdleTimer) {
  Place();
  const win32::RECT r = site->PixelRect();
  EXPECT_EQ(r.right - r.left, 413);
  EXPECT_EQ(r.bottom - r.top, 216);
  EXPECT_FALSE(ctl->tmrCheckSetup->Enabled());
  EXPECT_EQ(ctl->tmrCheckSetup->Interval(), 1000);
}

TEST_F(TControlTest, InstalledProgramOpensTheProjectAsOneArgument) {
  const auto exe = Install();
  page.values["ZMRProject"] = "  projekte/haus eins.zuv ";
  Place();
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderAllOK);
  ctl->lblOpenProject->Click();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(std::filesystem::path(started[0].program), exe);
  EXPECT_EQ(started[0].args, std::vector<std::string>{"http://127.0.0.1/portal/projekte/haus eins.zuv"});
}

TEST_F(TControlTest, RefusedReferenceStartsNothing) {
  Install();
  page.values["ZMRProject"] = "file:C:\\x.zuv";
  Place();
  ctl->lblOpenProject->Click();
  EXPECT_TRUE(started.empty());
}

TEST_F(TControlTest, MissingOrEmptyProgramCountsAsNotInstalled) {
  page.values["ZMRDownload"] = "https://127.0.0.1/setup.exe";
  page.values["ZMRFSize"] = "5000000";
  Place();
  for (int variant = 0; variant < 3; ++variant) {
    if (variant == 0) WriteCommand("\"" + winfs::ToWindows(base.path() / "fehlt.exe") + "\" \"%1\"");
    if (variant == 1) Install("");
    if (variant == 2) WriteCommand("\"%1\"");
    EXPECT_FALSE(ctl->FindInstalledPlanner()) << variant;
    ctl->ShowStatePanels();
    EXPECT_EQ(ctl->ShownPanel(), ctl->HolderNotInstalled) << variant;
  }
  EXPECT_EQ(ctl->lblDLTimeModem->Caption(), "ca. 23 Min. 8 Sek.");
  EXPECT_EQ(ctl->lblDLTimeISDN->Caption(), "ca. 10 Min. 25 Sek.");
  EXPECT_EQ(ctl->lblDLTimeDSL->Caption(), "ca. 52 Sek.");
  EXPECT_EQ(ctl->DownloadAddress, "https://127.0.0.1/setup.exe");
}

TEST_F(TControlTest, FaultyPagesShowTheErrorWithoutWayBack) {
  const std::string faulty = "Das HTML-Dokument ist fehlerhaft, oder wurde unvollst\u00e4ndig geladen.\r\n";
  Place();  // not installed, no download address
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderError);
  EXPECT_EQ(ctl->lblErrorText->Caption(), faulty + "Die Download-Adresse konnte nicht extrahiert werden.");
  EXPECT_FALSE(ctl->lblBack->Visible());

  Install();
  page.values["ZMRProject"] = "   ";
  site.reset();
  pagehost::RegisterPageDocument(form->hWnd(), nullptr);
  form->Unload();
  form = std::make_shared<forms::Form>();
  form->Load();
  pagehost::RegisterPageDocument(form->hWnd(), &page);
  Place();
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderError);
  EXPECT_EQ(ctl->lblErrorText->Caption(), faulty + "Die Projekt-Datei konnte nicht extrahiert werden.");
}

TEST_F(TControlTest, PollWaitsForTheInstallerThenLooksAgain) {
  page.values["ZMRDownload"] = "https://127.0.0.1/setup.exe";
  page.values["ZMRProject"] = "haus.zuv";
  Place();
  ctl->SetupProcessId = 7;
  running[7] = true;
  ctl->HolderNotInstalled->SetVisible(false);
  ctl->HolderInstallRunning->SetVisible(true);
  ctl->tmrCheckSetup->SetEnabled(true);
  ctl->tmrCheckSetup_Timer();
  EXPECT_TRUE(ctl->tmrCheckSetup->Enabled());
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderInstallRunning);

  Install();  // the installer wrote the association and ended
  running[7] = false;
  ctl->tmrCheckSetup_Timer();
  EXPECT_FALSE(ctl->tmrCheckSetup->Enabled());
  EXPECT_FALSE(ctl->HolderInstallRunning->Visible());
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderAllOK);
}

TEST_F(TControlTest, DownloadedInstallerRunsAndTheProgramIsFoundAfterwards) {
  const std::string setup = Installer();
  reader->Script(kSetupUrl, {net::ScriptStep::progress(200, setup.size(), setup.substr(0, 1000)),
                             net::ScriptStep::complete(400, setup.size(), setup.substr(1000))});
  OfferDownload();
  ctl->lblInstall->Click();

  ASSERT_EQ(started.size(), 1u);
  const std::filesystem::path file = started[0].program;
  EXPECT_TRUE(started[0].args.empty());
  EXPECT_EQ(file.filename(), "zimsetup.exe");
  EXPECT_EQ(file.parent_path(), ctl->SetupFolder());
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(ctl->SetupFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ctl->SetupProcessId, 101);
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderInstallRunning);
  // The read carried the origin rule for its redirects and final address.
  const auto& rule = reader->started().back().allow;
  ASSERT_TRUE(rule);
  EXPECT_TRUE(rule("https://www.kevor.example/anderes/setup.exe"));
  EXPECT_FALSE(rule("https://evil.example/zimsetup.exe"));
  EXPECT_FALSE(rule("http://www.kevor.example/zimsetup.exe"));
  EXPECT_EQ(ctl->lblProgress->Caption(), "1 KBytes von 2 KBytes geladen");  // 1000 of 2105 bytes

  win::AdvanceTime(std::chrono::milliseconds(3000));  // the installer still runs
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderInstallRunning);
  EXPECT_TRUE(ctl->tmrCheckSetup->Enabled());
  EXPECT_TRUE(std::filesystem::exists(file));

  Install();
  running[101] = false;
  win::AdvanceTime(std::chrono::milliseconds(1000));
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderAllOK);
  EXPECT_FALSE(ctl->tmrCheckSetup->Enabled());
  EXPECT_FALSE(std::filesystem::exists(ctl->SetupFolder())) << "the ended installer is left behind";
}

TEST_F(TControlTest, LeftOverInstallerFoldersGoAtTheNextStartUnlessInUse) {
  namespace fs = std::filesystem;
  const fs::path temp = base.path() / "temp";
  auto folder = [&](const char* name) {
    fs::create_directories(temp / name);
    std::ofstream(temp / name / "zimsetup.exe") << "setup";
    return temp / name;
  };
  const fs::path left = folder("kv_zmrt-Ab12Cd");
  const fs::path downloading = folder("kv_zmrt-Ef34Gh");
  const fs::path running = folder("kv_zmrt-Ij56Kl");
  const fs::path other = folder("kv_zmrt-other");
  const fs::path elsewhere = folder("elsewhere");
  fs::create_directory_symlink(elsewhere, temp / "kv_zmrt-Mn78Op");
  FolderLock held(downloading);
  // A program started from its folder, still running.
  fs::copy_file("/bin/sleep", running / "zimsetup.exe", fs::copy_options::overwrite_existing);
  std::string program = (running / "zimsetup.exe").string(), seconds = "600";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

  Place();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_FALSE(fs::exists(left));
  for (const fs::path& kept : {downloading, running, other, elsewhere / "zimsetup.exe"})
    EXPECT_TRUE(fs::exists(kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(temp / "kv_zmrt-Mn78Op"));
}

TEST_F(TControlTest, RefusedDownloadsRunNothing) {
  const std::string faulty = "https://www.kevor.example/setup/kaputt.exe";
  reader->Script(faulty, {net::ScriptStep::complete(100, 11, "MZ-no-setup")});
  reader->Script("https://www.kevor.example/setup/gone.exe", {net::ScriptStep::fail(100, net::ReadOutcome::HttpError)});
  reader->Script("https://www.kevor.example/setup/cut.exe", {net::ScriptStep::fail(100, net::ReadOutcome::Truncated)});
  struct Case {
    const char* url;
    const char* errorStart;
    bool requested;
  } cases[] = {
      {"http://www.kevor.example/setup/zimsetup.exe", "Die Zimmerixinstallation wird nur von einer sicheren", false},
      {"https://evil.example/zimsetup.exe", "Die Zimmerixinstallation wird nur von einer sicheren", false},
      {faulty.c_str(), "Die geladene Datei ist keine vollst\u00e4ndige Zimmerixinstallation", true},
      {"https://www.kevor.example/setup/gone.exe", "Die Zimmerixinstallation konnte nicht geladen werden", true},
      {"https://www.kevor.example/setup/cut.exe", "Die Zimmerixinstallation konnte nicht vollst\u00e4ndig", true},
  };
  OfferDownload(cases[0].url);
  for (const auto& c : cases) {
    const size_t before = reader->started().size();
    ctl->DownloadAddress = c.url;
    ctl->lblInstall->Click();
    EXPECT_TRUE(started.empty()) << c.url;
    EXPECT_EQ(reader->started().size() > before, c.requested) << c.url;
    EXPECT_EQ(ctl->ShownPanel(), ctl->HolderError) << c.url;
    EXPECT_TRUE(ctl->lblErrorText->Caption().starts_with(c.errorStart)) << ctl->lblErrorText->Caption();
    EXPECT_TRUE(ctl->lblBack->Visible());
    if (!ctl->SetupFolder().empty()) {
      EXPECT_FALSE(std::filesystem::exists(ctl->SetupFolder())) << c.url;
    }
    ctl->lblBack->Click();
    EXPECT_EQ(ctl->ShownPanel(), ctl->HolderNotInstalled);
  }
}

TEST_F(TControlTest, CancelInTheMiddleEndsInTheLoadError) {
  const std::string setup = Installer();
  reader->Script(kSetupUrl, {net::ScriptStep::progress(200, setup.size(), setup.substr(0, 1000)),
                             net::ScriptStep::complete(60000, setup.size(), setup.substr(1000))});
  OfferDownload();
  int progress = 0;
  ctl->HTTP->advise([&](int n, std::vector<automation::Variant>&) {
    if (n == kvpublic::PublicHTTP::evOnDownloadProgress && progress++ == 0) {
      EXPECT_EQ(ctl->ShownPanel(), ctl->HolderDownload);
      ctl->lblCancelDownload->Click();
    }
  });
  ctl->lblInstall->Click();
  EXPECT_GE(progress, 1);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderError);
  EXPECT_TRUE(ctl->lblErrorText->Caption().starts_with("Die Zimmerixinstallation konnte nicht geladen werden"));
  ctl->lblBack->Click();
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderNotInstalled);
}

// The same installer from a loopback https server over the network, its
// certificate from the test authority, allowed by the origin setting. Every
// redirect and the address the body came from must be listed too.
class TControlLoopbackTest : public TControlTest {
 protected:
  // One server for the suite: its kept-alive connections would hold up a
  // server stopped at the end of each test.
  static void SetUpTestSuite() {
    server_ = new nettest::LoopbackServer(nettest::LoopbackServer::Tls{});
    plain_ = new nettest::LoopbackServer;
  }
  static void TearDownTestSuite() {
    delete server_;
    delete plain_;
    server_ = plain_ = nullptr;
  }
  void SetUp() override {
    TControlTest::SetUp();
    net::SetTestCertificateAuthority(nettest::LoopbackServer::kTestAuthority);
    net::SetReader(std::make_shared<net::CurlReader>());
  }
  void TearDown() override {
    TControlTest::TearDown();
    net::SetTestCertificateAuthority({});
  }
  static void SetOrigins(const std::string& origins) {
    kevor::CLS_Registry reg;
    reg.ClassKey(kevor::CLS_Registry::HKEY_CURRENT_USER);
    reg.SectionKey(kSettingsKey);
    reg.CreateKey();
    reg.ValueKey("InstallerOrigins");
    reg.ValueType(1);
    reg.Value(automation::Variant(origins));
  }
  static nettest::LoopbackServer *server_, *plain_;
};
nettest::LoopbackServer* TControlLoopbackTest::server_ = nullptr;
nettest::LoopbackServer* TControlLoopbackTest::plain_ = nullptr;

TEST_F(TControlLoopbackTest, InstallerOnlyFromListedHttpsOrigins) {
  nettest::LoopbackServer& server = *server_;
  server.Serve("zimsetup.exe", Installer());
  plain_->Serve("zimsetup.exe", Installer());
  SetOrigins(std::string(kDefaultInstallerOrigins) + " " + server.url(""));
  const std::string port = std::to_string(server.port());
  auto redirect = [&](const std::string& to) { return server.url("/redirect-to?to=" + to); };
  struct Case {
    std::string url;
    bool runs;
  } cases[] = {
      {server.url("/served/zimsetup.exe"), true},
      {redirect("/served/zimsetup.exe"), true},                                     // to the listed origin
      {redirect("https://localhost:" + port + "/served/zimsetup.exe"), false},      // to another host
      {redirect(plain_->url("/served/zimsetup.exe")), false},                       // to plain http
      {"https://localhost:" + port + "/served/zimsetup.exe", false},                // not listed
      {"https://127.0.0.1:" + port + "\\@localhost:" + port + "/served/zimsetup.exe", false},
      {"https://127.0.0.1:" + port + "@localhost:" + port + "/served/zimsetup.exe", false},
      {plain_->url("/served/zimsetup.exe"), false},
  };
  OfferDownload(cases[0].url);
  for (const auto& c : cases) {
    const size_t before = started.size();
    ctl->DownloadAddress = c.url;
    ctl->lblInstall->Click();
    ASSERT_EQ(started.size(), before + (c.runs ? 1 : 0)) << c.url << ": " << ctl->lblErrorText->Caption();
    if (c.runs) {
      EXPECT_EQ(ctl->ShownPanel(), ctl->HolderInstallRunning);
      std::ifstream in(started.back().program, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Installer());
      ctl->tmrCheckSetup->SetEnabled(false);
      ctl->HolderInstallRunning->SetVisible(false);
      ctl->HolderNotInstalled->SetVisible(true);
    } else {
      EXPECT_EQ(ctl->ShownPanel(), ctl->HolderError) << c.url;
      if (!ctl->SetupFolder().empty()) EXPECT_FALSE(std::filesystem::exists(ctl->SetupFolder())) << c.url;
      ctl->lblBack->Click();
    }
  }

  // Not listed any more: nothing is fetched or run.
  SetOrigins(kDefaultInstallerOrigins);
  ctl->DownloadAddress = cases[0].url;
  ctl->lblInstall->Click();
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(ctl->ShownPanel(), ctl->HolderError);
}

// The control as a portal page in the browser places it: the browser's page
// is the document it reads.
class TControlOnPageTest : public TControlTest {
 protected:
  static void SetUpTestSuite() { portal_ = new webtest::PageServer; }
  static void TearDownTestSuite() {
    delete portal_;
    portal_ = nullptr;
  }
  static webtest::PageServer* portal_;

  void SetUp() override {
    std::string why;
    if (!webtest::StartEngine(&why)) GTEST_SKIP() << why;
    TControlTest::SetUp();
    webtest::PrepareEngine();
    net::SetReader(std::make_shared<net::CurlReader>());
    form->Move(0, 0, 600 * 15, 400 * 15);
    form->Show();
    web = form->Add<webengine::EngineBrowser>("Browser");
    web->Move(0, 0, 600 * 15, 400 * 15);
    web->NavigateComplete2.connectForSourceLife([this](const std::string&) { ++completed; });
    portal_->Serve("/objekte/angebot.html",
                   std::string("<html><body style='margin:0'><div style='height:30px'>Demohaus</div>"
                               "<object classid='clsid:") + std::string(TControl::kClsid).substr(1, 36) +
                       "' width=413 height=216>Ohne Control</object>"
                       "<input type=hidden name=ZMRProject value=' DEMOHAUS.ZUV '>"
                       "<input type=hidden name=ZMRDownload value='https://www.kevor.example/setup/zimsetup.exe'>"
                       "<input type=hidden name=ZMRFSize value='5000000'></body></html>");
    portal_->Serve("/weiter.html", "<p>weiter</p>");
  }
  void TearDown() override {
    if (!web) return;
    web.reset();
    TControlTest::TearDown();
    net::SetReader(nullptr);
  }
  void Open(const std::string& target) {
    const int before = completed;
    web->Navigate(portal_->url(target));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (completed == before || web->Busy()) {
      ASSERT_LT(std::chrono::steady_clock::now(), end);
      if (!win::DoEvents()) win::WaitForWork();
    }
  }
  // The page's control once the page has given its box the control's size.
  std::shared_ptr<TControl> OnPage() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const auto objects = web->PageControls();
      if (objects.size() == 1 && objects[0] && objects[0]->PixelRect().height() == 216)
        return std::dynamic_pointer_cast<TControl>(objects[0]->Object());
      if (std::chrono::steady_clock::now() > end) return nullptr;
      if (!win::DoEvents()) win::WaitForWork(win::Now() + std::chrono::milliseconds(50));
    }
  }

  std::shared_ptr<webengine::EngineBrowser> web;
  int completed = 0;
};
webtest::PageServer* TControlOnPageTest::portal_ = nullptr;

TEST_F(TControlOnPageTest, NotInstalledShowsTheEstimatesOfThePage) {
  Open("/objekte/angebot.html");
  auto control = OnPage();
  ASSERT_TRUE(control);
  const win32::RECT at = web->PageControls()[0]->PixelRect();
  EXPECT_EQ(at.left, 0);
  EXPECT_EQ(at.top, 30);
  EXPECT_EQ(at.width(), 413);
  EXPECT_EQ(at.height(), 216);
  EXPECT_EQ(control->ShownPanel(), control->HolderNotInstalled);
  EXPECT_EQ(control->DownloadAddress, "https://www.kevor.example/setup/zimsetup.exe");
  EXPECT_EQ(control->lblDLTimeModem->Caption(), "ca. 23 Min. 8 Sek.");
  EXPECT_EQ(control->lblDLTimeDSL->Caption(), "ca. 52 Sek.");

  std::weak_ptr<TControl> gone = control;
  control.reset();
  Open("/weiter.html");
  EXPECT_TRUE(web->PageControls().empty());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!gone.expired() && std::chrono::steady_clock::now() < end) win::DoEvents();
  EXPECT_TRUE(gone.expired());
}

TEST_F(TControlOnPageTest, InstalledProgramOpensTheProjectBesideThePage) {
  const auto exe = Install();
  Open("/objekte/angebot.html");
  const auto control = OnPage();
  ASSERT_TRUE(control);
  EXPECT_EQ(control->ShownPanel(), control->HolderAllOK);
  EXPECT_EQ(control->ProjectReference, "DEMOHAUS.ZUV");
  // A click on "Projekt öffnen" as the mouse gives it.
  win32::POINT p{control->lblOpenProject->PixelRect().left + 10, control->lblOpenProject->PixelRect().top + 8};
  win::ClientToScreen(control->HolderAllOK->hWnd(), &p);
  win::InjectMouseButton(win::MouseButton::Left, true, p);
  win::DoEvents();
  win::InjectMouseButton(win::MouseButton::Left, false, p);
  win::DoEvents();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(std::filesystem::path(started[0].program), exe);
  EXPECT_EQ(started[0].args, std::vector<std::string>{portal_->url("/objekte/DEMOHAUS.ZUV")});
}

}  // namespace
}  // namespace kvzmrt
