/*
 * Tests `RunInstaller` end to end with a headless UI and the `InstallRoot` fixture. Each case
 * writes a sample archive, runs the installer with a command line and a pages callback, and checks
 * the exit code, the warnings shown, the shared `State()` and what is left on disk. The pages
 * callback stands in for the wizard pages. It runs only when startup succeeds, and it may call
 * `BeginInstall` to go on into the install. Time spent on waits is measured on the fixture's
 * clock.
 */
#include <gtest/gtest.h>

#include "installer/setup/Startup.h"
#include "installer/tests/InstallFixture.h"
#include "installer/tests/SampleArchive.h"

namespace {

using namespace pkstub;
using installer_test::InstallRoot;
using installer_test::Pattern;
using installer_test::Sample;

// Records each warning as a text and title pair. `Intro` returns `begin`, so a test can decline to
// start. `ShowBackground` counts its calls and succeeds only when `pictureLoads` is set and the
// file exists.
struct HeadlessUi : StartupUi {
  std::vector<std::pair<std::string, std::string>> warnings;
  bool begin = true;
  bool pictureLoads = true;
  int backgrounds = 0;
  void Warn(const std::string& text, const std::string& title) override { warnings.emplace_back(text, title); }
  bool Intro() override { return begin; }
  bool ShowBackground(const std::string& path) override {
    ++backgrounds;
    return pictureLoads && winfs::FileExists(path);
  }
};

using Startup = InstallRoot;

TEST_F(Startup, CommandLineNamesTheArchiveWithoutItsQuotes) {
  Sample s;
  const auto path = archiveDir_.write("mit Leerzeichen.bin", s.packer.build());
  archiveDir_.write("short.bin", Pattern(9, 1));
  archiveDir_.write("fifty.bin", Pattern(50, 1));
  struct Case {
    std::string line;
    int exit;
    std::string message;
  };
  // A quoted path with a space succeeds. A 9-byte file and a missing file share one message, while
  // a 50-byte file gets a different message naming the first level of checks.
  const Case cases[] = {
      {"\"" + path.string() + "\"", 0, ""},
      {(archiveDir_.path() / "short.bin").string(), 1, "Entweder ist dieses Archiv"},
      {(archiveDir_.path() / "missing.bin").string(), 1, "Entweder ist dieses Archiv"},
      {(archiveDir_.path() / "fifty.bin").string(), 1, "[Fehler Ebene 1: Falsche Systemkennung]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessUi ui;
    bool pagesRan = false;
    // The exit code is 0 only when startup succeeds, and only then does the pages callback run.
    EXPECT_EQ(RunInstaller(c.line, ui, [&] { pagesRan = true; }), c.exit);
    EXPECT_EQ(pagesRan, c.exit == 0);
    if (c.message.empty()) {
      EXPECT_TRUE(ui.warnings.empty());
      EXPECT_EQ(State().profile.title, "3D-Zimmerix Setup");
      EXPECT_EQ(State().ArchivePath, path.string());
    } else {
      ASSERT_EQ(ui.warnings.size(), 1u);
      EXPECT_NE(ui.warnings[0].first.find(c.message), std::string::npos) << ui.warnings[0].first;
      EXPECT_EQ(ui.warnings[0].second, "Abbruch");
    }
  }
}

TEST_F(Startup, InstallLaterEndsBeforeAnythingIsWritten) {
  Sample s;
  const auto path = archiveDir_.write("a.bin", s.packer.build());
  HeadlessUi ui;
  ui.begin = false;
  // With `Intro` declined, the installer returns 1 before the pages. `FAIL` in the callback would
  // catch a run that went further.
  EXPECT_EQ(RunInstaller(path.string(), ui, [] { FAIL(); }), 1);
  EXPECT_TRUE(FilesInRoot().empty());
}

TEST_F(Startup, BothWriteTestsFailingGiveOneMessageWithBothReasons) {
  Sample s;
  const auto path = archiveDir_.write("a.bin", s.packer.build());
  // A file in place of the system folder, and a registry store in a folder that does not exist,
  // make both write tests fail at once.
  winfs::MkDir("C:\\WINDOWS");
  winfs::WriteFileBytes("C:\\WINDOWS\\SYSTEM32", "a file where the system folder belongs");
  winreg::SetStoreFile(archiveDir_.path() / "no-such-folder" / "registry");
  HeadlessUi ui;
  EXPECT_EQ(RunInstaller(path.string(), ui, [] { FAIL(); }), 1);
  ASSERT_EQ(ui.warnings.size(), 1u);
  EXPECT_EQ(ui.warnings[0].second, "Abruch des Setups");
  // Each reason names its place on this machine.
  EXPECT_NE(ui.warnings[0].first.find("Administrator!\r\n\r\nEingeschr\xC3\xA4nkter Zugriff auf das Systemverzeichnis: in " +
                                      winfs::ShownPath("C:\\WINDOWS\\SYSTEM32") + " kann nicht geschrieben werden"),
            std::string::npos)
      << ui.warnings[0].first;
  EXPECT_NE(ui.warnings[0].first.find("Systemkomponenten k\xC3\xB6nnen in Registry nicht angemeldet werden. Der Zugriff "
                                      "auf die Systemregistrierung ist eingeschr\xC3\xA4nkt oder gesperrt: " +
                                      (archiveDir_.path() / "no-such-folder" / "registry").string()),
            std::string::npos)
      << ui.warnings[0].first;
}

// An install that does not begin (cancelled, or stopped before its first
// file) takes the folders the folder page made along, while empty.
TEST_F(Startup, FoldersMadeByTheFolderPageGoWhenTheInstallDoesNotBegin) {
  Sample s;
  const auto path = archiveDir_.write("a.bin", s.packer.build());
  winfs::MkDir("C:\\Programme");
  HeadlessUi ui;
  // The pages list their made folders deepest first. Because the install never begins, each one is
  // removed while empty, and `C:\Programme`, which existed beforehand, stays.
  EXPECT_EQ(RunInstaller(path.string(), ui, [] {
              State().MadeFolders = {"C:\\Programme\\Neu\\KEVOR", "C:\\Programme\\Neu"};
              winfs::MkDir("C:\\Programme\\Neu");
              winfs::MkDir("C:\\Programme\\Neu\\KEVOR");
            }),
            0);
  EXPECT_FALSE(winfs::FolderExists("C:\\Programme\\Neu"));
  EXPECT_TRUE(winfs::FolderExists("C:\\Programme"));
}

// A link planted at the Windows folder: nothing is written behind it, and
// the message tells the cause.
TEST_F(Startup, ALinkAboveTheSystemFolderStopsTheSetupAndSaysSo) {
  namespace fs = std::filesystem;
  Sample s;
  const auto path = archiveDir_.write("a.bin", s.packer.build());
  const fs::path outside = archiveDir_.path() / "outside";
  fs::create_directories(outside / "SYSTEM32");
  fs::create_directories(winfs::Resolve("C:\\"));
  // `C:\WINDOWS` becomes a link to a folder outside the root, and the check below expects that
  // folder to stay empty.
  fs::create_directory_symlink(outside, winfs::Resolve("C:\\WINDOWS"));
  HeadlessUi ui;
  EXPECT_EQ(RunInstaller(path.string(), ui, [] { FAIL(); }), 1);
  EXPECT_TRUE(fs::is_empty(outside / "SYSTEM32"));
  ASSERT_EQ(ui.warnings.size(), 1u);
  EXPECT_NE(ui.warnings[0].first.find(winfs::ShownPath("C:\\WINDOWS\\SYSTEM32") +
                                      " kann nicht geschrieben werden: im Pfad liegt eine Verkn\xC3\xBCpfung"),
            std::string::npos)
      << ui.warnings[0].first;
}

TEST_F(Startup, ManifestOnlyForAPlainSetupIdAndTheBackgroundPicture) {
  // `SetUp` and `TearDown` are called by hand, so each setup ID starts from a fresh fixture within
  // one test.
  for (const char* id : {"ZMX3D", "", "..\\x"}) {
    SCOPED_TRACE(id);
    SetUp();
    Sample s;
    s.packer.profile().setupID = id;
    const auto path = archiveDir_.write("a.bin", s.packer.build());
    HeadlessUi ui;
    ui.pictureLoads = false;
    const auto start = win::Now();
    ASSERT_EQ(RunInstaller(path.string(), ui, [] { BeginInstall(); }), 0);
    const std::string manifest = State().ManifestDir + "\\" + id + ".KEY";
    // Only the plain ID gets a `.KEY` manifest file. The empty ID and the one with a path step get
    // no file and an empty `ManifestPath`.
    EXPECT_EQ(winfs::FileExists(manifest), std::string(id) == "ZMX3D");
    EXPECT_EQ(State().ManifestPath, std::string(id) == "ZMX3D" ? manifest : "");
    // The picture did not load: no picture from now on, after the two waits.
    EXPECT_EQ(ui.backgrounds, 1);
    EXPECT_EQ(State().profile.pictureSize, 0);
    // The clock only moves when the installer waits, so the elapsed time is exact, here 2 seconds.
    EXPECT_EQ(win::Now() - start, std::chrono::seconds(2));
    TearDown();
  }
}

TEST_F(Startup, WithoutAPictureThereIsNoBackgroundAndNoWait) {
  Sample s;
  // An empty picture means `ShowBackground` is never called and no time passes.
  s.packer.setPicture({});
  const auto path = archiveDir_.write("a.bin", s.packer.build());
  HeadlessUi ui;
  const auto start = win::Now();
  ASSERT_EQ(RunInstaller(path.string(), ui, [] {
              // The pages write nothing: the data folders come with the install.
              EXPECT_FALSE(winfs::FolderExists("C:\\Users\\Test\\AppData\\KEVOR Installer"));
              BeginInstall();
            }),
            0);
  EXPECT_EQ(ui.backgrounds, 0);
  EXPECT_EQ(win::Now() - start, std::chrono::seconds(0));
  // `BeginInstall` makes the data folder together with its `Projects` subfolder, which the pages
  // had not yet made.
  EXPECT_TRUE(winfs::FolderExists("C:\\Users\\Test\\AppData\\KEVOR Installer\\Projects"));
}

}  // namespace
