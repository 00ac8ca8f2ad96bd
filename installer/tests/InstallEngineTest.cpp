#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "installer/setup/Components.h"
#include "installer/setup/MemberReadAhead.h"
#include "installer/setup/Startup.h"
#include "installer/tests/InstallFixture.h"
#include "installer/tests/SampleArchive.h"
#include "installer/wizard/WizardForms.h"
#include "platform/base/Growth.h"
#include "platform/shell/Shortcuts.h"
#include "platform/win/MessageLoop.h"

namespace {

using namespace pkstub;
using installer_test::InstallRoot;
using installer_test::Pattern;
using installer_test::RecordingPage;
using installer_test::Sample;
using kevor::CLS_Registry;

constexpr int32_t HKLM = CLS_Registry::HKEY_LOCAL_MACHINE;
constexpr int32_t HKCR = CLS_Registry::HKEY_CLASSES_ROOT;

const char* const kExe = "C:\\KEVOR\\zimview.exe";
const char* const kOcx = "C:\\WINDOWS\\SYSTEM32\\kevor_zm.ocx";
const char* const kUninstaller = "C:\\Users\\Test\\AppData\\KEVOR Installer\\KVUNINST.EXE";
const char* const kThumbnail = "C:\\KEVOR\\Database\\objects\\Stuhl.thn";

using Install = InstallRoot;

TEST_F(Install, SelectedComponentsWithTheirRegistryRowsLinksAndUninstallData) {
  Sample s;
  Load(s.packer.build(Pattern(321, 9)));
  State().ProgmanGroup = "3D/Zimmerix: Programme";
  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);

  EXPECT_EQ(State().PageResult, kPageNext);
  EXPECT_EQ(page.ended, 1);
  EXPECT_FALSE(page.EngineBusy);
  EXPECT_EQ(Read(kExe), s.program);
  EXPECT_EQ(Read(kOcx), s.control);
  EXPECT_EQ(Read(kUninstaller), s.uninstaller);
  EXPECT_FALSE(winfs::FileExists(kThumbnail)) << "component 2 is neither selected nor mandatory";

  // Write and access times come from the entry.
  struct stat st {};
  ASSERT_EQ(::stat(winfs::Resolve(kExe).c_str(), &st), 0);
  EXPECT_EQ(static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000 + 116444736000000000ull + st.st_mtim.tv_nsec / 100,
            0x01D6E0A1B2C3D4E5ull);
  // Programs can be started; other files are not made executable.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  ASSERT_EQ(::stat(winfs::Resolve(kOcx).c_str(), &st), 0);
  EXPECT_FALSE(st.st_mode & S_IXUSR);

  // The ocx is no library, so its registration fails; collected without further questions.
  ASSERT_EQ(State().ErrorList.size(), 1u);
  EXPECT_NE(State().ErrorList[0].find("Fehler beim Registrieren einer Datei:\r\n" + std::string(kOcx)), std::string::npos);
  EXPECT_EQ(page.errors.size(), 1u);

  const std::string appPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zimview.exe";
  EXPECT_EQ(RegText(HKLM, appPaths, ""), kExe);
  EXPECT_EQ(RegText(HKLM, appPaths, "Path"), "C:\\KEVOR");
  EXPECT_EQ(RegText(HKCR, ".emo", ""), "ZUV");
  EXPECT_EQ(RegText(HKCR, "ZUV\\shell\\open\\command", ""), "\"C:\\KEVOR\\zimview.exe\" \"%1\"");
  EXPECT_EQ(RegText(HKCR, "ZUV", "BrowserFlags"), "8");
  EXPECT_EQ(RegText(HKCR, "ZUV", "EditFlags"), "65536");
  EXPECT_EQ(RegText(HKCR, "emo", "URL Protocol"), "");
  EXPECT_EQ(RegText(HKCR, "emo\\shell\\open\\command", ""), "\"C:\\KEVOR\\zimview.exe\" \"%1\"");

  EXPECT_EQ(State().ProgmanGroup, "3D Zimmerix  Programme");
  const std::string setupKey = "Software\\KEVOR\\Installer\\ZMX3D";
  EXPECT_EQ(RegText(HKLM, setupKey, "InstallDir"), "C:\\KEVOR");
  EXPECT_EQ(RegText(HKLM, setupKey, "ProgmanGroup"), "3D Zimmerix  Programme");
  const std::string uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-ZMX3D";
  EXPECT_EQ(RegText(HKLM, uninstall, "DisplayName"), "3D-Zimmerix Setup");
  EXPECT_EQ(RegText(HKLM, uninstall, "UninstallString"),
            "\"" + std::string(kUninstaller) + "\" \"C:\\Users\\Test\\AppData\\KEVOR Installer\\Projects\\ZMX3D.KEY\"");
  EXPECT_EQ(RegText(HKLM, uninstall, "InstallLocation"), "C:\\KEVOR");
  EXPECT_EQ(RegText(HKLM, uninstall, "Comments"), "Das Programm");
  EXPECT_EQ(RegText(HKLM, uninstall, "EstimatedSize"), std::to_string((5000 + 300 + 2000) / 1024));
  EXPECT_EQ(RegText(HKLM, uninstall, "InstallDate"), "20010101");

  // Shortcuts: group and desktop (Quick Launch does not exist here), and
  // the uninstaller's in the group.
  const auto group = winshell::ApplicationsFolder() / "3D Zimmerix  Programme";
  auto entry = winfs::ReadFileBytes(winfs::ToWindows(group / "3D-Zimmerix.desktop"));
  ASSERT_TRUE(entry);
  EXPECT_NE(entry->find("Exec=" + winfs::Resolve(kExe).string() + "\n"), std::string::npos) << *entry;
  EXPECT_NE(entry->find("Comment=Das Programm\n"), std::string::npos);
  // No desktop folder: no desktop link, and the finish page will say so.
  EXPECT_FALSE(std::filesystem::exists(winshell::DesktopFolder()));
  EXPECT_TRUE(State().NoDesktopLink);
  auto uninstallLink = winfs::ReadFileBytes(winfs::ToWindows(group / "Deinstalliere 3D-Zimmerix Setup.desktop"));
  ASSERT_TRUE(uninstallLink);
  EXPECT_NE(uninstallLink->find("KVUNINST.EXE"), std::string::npos);
}

// Runs a program found on PATH to its end: its exit code, -1 when it did not run.
int RunToEnd(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OnPath(const std::string& tool) {
  return RunToEnd({"sh", "-c", "command -v \"$0\" >/dev/null", tool}) == 0;
}

// Install folders with blanks, quotes and the shell's characters work end to
// end: every desktop entry the install writes for the program (its link in
// the group, its association) validates, and the desktop's launcher starts
// the installed program through it with the file handed over.
TEST_F(Install, FoldersWithBlanksQuotesAndShellCharactersWorkThroughTheDesktopEntries) {
  const bool validator = OnPath("desktop-file-validate"), launcher = OnPath("gio");
  if (!validator) std::cout << "note: desktop-file-validate is not installed (scripts/setup.sh)\n";
  if (!launcher) std::cout << "note: gio is not installed (scripts/setup.sh)\n";
  const std::string script = "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$1\" > \"${0%/*}/started\"\n";
  // A double quote would never reach the program (its command line drops them).
  EXPECT_EQ(wizard::UnusableInstallDir("C:\\Sagt \"Hallo\""), "'\"'");
  for (const char* folder : {"C:\\Meine Programme\\KEVOR", "C:\\It's $HOME `id` & (more); #1",
                             "C:\\a=b\\c~d <e> *?|"}) {
    SCOPED_TRACE(folder);
    SetUp();
    EXPECT_EQ(wizard::UnusableInstallDir(folder), "");
    Sample s(std::vector<uint8_t>(script.begin(), script.end()));
    Load(s.packer.build());
    State().InstallDir = folder;
    RecordingPage page;
    page.answer = kErrorCollect;
    InstallFiles(page);
    const std::string exe = std::string(folder) + "\\zimview.exe";
    const std::filesystem::path program = winfs::Resolve(exe);
    ASSERT_TRUE(std::filesystem::exists(program));
    const std::filesystem::path started = program.parent_path() / "started";

    std::vector<std::filesystem::path> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(winshell::ApplicationsFolder()))
      if (e.path().extension() == ".desktop" &&
          winfs::ReadFileBytes(winfs::ToWindows(e.path()))->find("zimview.exe") != std::string::npos)
        entries.push_back(e.path());
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"3D-Zimmerix.desktop", "kevor-zimview.desktop"}));
    for (const auto& entry : entries) {
      SCOPED_TRACE(entry.filename().string());
      if (validator) EXPECT_EQ(RunToEnd({"desktop-file-validate", entry.string()}), 0);
      if (!launcher) continue;
      std::filesystem::remove(started);
      // The launcher starts the program and ends; the program writes its file a moment later.
      const int watch = ::inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      ASSERT_GE(::inotify_add_watch(watch, program.parent_path().c_str(), IN_CLOSE_WRITE), 0);
      // The association is handed a file; the group's link starts the program alone.
      const bool association = entry.filename() == "kevor-zimview.desktop";
      std::vector<std::string> launch{"gio", "launch", entry.string()};
      if (association) launch.push_back("/tmp/Haus 1.ZUV");
      EXPECT_EQ(RunToEnd(launch), 0);
      // Done when the file is closed after writing: it exists, still empty, from the moment the
      // shell opens it.
      pollfd fd{watch, POLLIN, 0};
      bool written = false;
      while (!written && ::poll(&fd, 1, 20000) == 1) {
        alignas(inotify_event) char events[4096];
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; n > 0 && at < n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          written |= event->len > 0 && std::string(event->name) == "started";
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
      }
      ::close(watch);
      EXPECT_TRUE(written);
      std::ifstream in(started);
      std::string argv0, argv1;
      std::getline(in, argv0);
      std::getline(in, argv1);
      EXPECT_EQ(argv0, program.string());
      EXPECT_EQ(argv1, association ? "/tmp/Haus 1.ZUV" : "");
    }
    TearDown();
  }
}

TEST_F(Install, SharedTargetIsExtractedOnceAndDeleteEntriesRemoveTheirTarget) {
  Sample s;
  s.packer.component(1).selected = 1;
  Load(s.packer.build());
  winfs::MkDir("C:\\WINDOWS");
  winfs::MkDir("C:\\WINDOWS\\SYSTEM32");
  winfs::WriteFileBytes("C:\\WINDOWS\\SYSTEM32\\alt.dll", "old");
  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);

  EXPECT_EQ(Read(kThumbnail), s.thumbnail);
  EXPECT_FALSE(winfs::FileExists("C:\\WINDOWS\\SYSTEM32\\alt.dll"));
  size_t uninstallerCopies = 0;
  for (const auto& i : page.items) uninstallerCopies += i.find("KVUNINST.EXE") != std::string::npos;
  EXPECT_EQ(uninstallerCopies, 1u);
  // Six entries of which one is a second copy; the count names all of them.
  EXPECT_EQ(page.count("Entpacke und kopiere Datei 1 von 6:"), 1u);
}

TEST_F(Install, KeepRulesAndReadOnlyTargets) {
  struct Case {
    const char* what;
    size_t existing;
    bool readOnly;
    bool kept;
  };
  const Case cases[] = {
      {"larger than the entry, keepIfLarger", 6000, false, true},
      {"as large as the entry", 5000, false, true},
      {"smaller: replaced", 100, false, false},
      {"smaller and read-only: replaced", 100, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Sample s;
    Load(s.packer.build());
    winfs::MkDir("C:\\KEVOR");
    const std::vector<uint8_t> before = Pattern(c.existing, 77);
    winfs::WriteFileBytes(kExe, std::string(before.begin(), before.end()));
    if (c.readOnly) ::chmod(winfs::Resolve(kExe).c_str(), 0444);
    RecordingPage page;
    page.answer = kErrorCollect;
    InstallFiles(page);
    EXPECT_EQ(Read(kExe), c.kept ? before : s.program);
    // A kept file still gets its shortcut and association.
    EXPECT_EQ(RegText(HKCR, ".emo", ""), "ZUV");
    TearDown();
  }
}

TEST_F(Install, CancelAfterAFileStillLeavesTheUninstallData) {
  Sample s;
  Load(s.packer.build());
  RecordingPage page;
  page.answer = kErrorCollect;
  page.onItem = [&](const std::string& item) {
    if (item.rfind("Entpacke", 0) == 0) page.CancelRequested = true;
  };
  InstallFiles(page);

  EXPECT_EQ(State().PageResult, kPageCancel);
  EXPECT_EQ(page.count("Entpacke"), 1u);
  EXPECT_FALSE(page.CancelRequested) << "cleared at the end";
  const int installed = winfs::FileExists(kExe) + winfs::FileExists(kOcx) + winfs::FileExists(kUninstaller);
  EXPECT_EQ(installed, 1);
  EXPECT_EQ(RegText(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-ZMX3D", "DisplayName"),
            "3D-Zimmerix Setup");
}

// A logout or kill during the copy (the signal asks the loops to end) ends it as Cancel does.
TEST_F(Install, AQuitDuringTheCopyEndsItAsCancelDoes) {
  Sample s;
  Load(s.packer.build());
  RecordingPage page;
  page.answer = kErrorCollect;
  page.onItem = [&](const std::string& item) {
    if (item.rfind("Entpacke", 0) == 0) win::PostQuitMessage(0);
  };
  InstallFiles(page);
  EXPECT_EQ(State().PageResult, kPageCancel);
  EXPECT_EQ(page.count("Entpacke"), 1u);
}

// A link planted where the install folder goes is not followed: nothing is
// written behind it, and the message names the place and the cause.
TEST_F(Install, ALinkInPlaceOfTheInstallFolderStopsThatPart) {
  namespace fs = std::filesystem;
  const fs::path outside = winfs::Resolve("C:\\outside");
  fs::create_directories(outside);
  ASSERT_TRUE(winfs::WriteFileBytes("C:\\outside\\zimview.exe", "the person's own"));
  fs::create_directory_symlink(outside, winfs::Resolve("C:\\KEVOR"));
  Sample s;
  Load(s.packer.build());
  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);
  EXPECT_EQ(winfs::ReadFileBytes("C:\\outside\\zimview.exe"), "the person's own");
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(outside)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  ASSERT_FALSE(State().ErrorList.empty());
  EXPECT_NE(State().ErrorList[0].find("symbolischer Link"), std::string::npos) << State().ErrorList[0];
  EXPECT_NE(State().ErrorList[0].find(winfs::ShownPath("C:\\KEVOR")), std::string::npos) << State().ErrorList[0];
}

// A link planted at the desktop's applications folder: neither the menu's
// entries nor the desktop's are written behind it, and each refused step is
// listed for the finish page, naming the link.
TEST_F(Install, ALinkInPlaceOfTheApplicationsFolderIsNotFollowedAndEachStepSaysSo) {
  namespace fs = std::filesystem;
  const fs::path elsewhere = winfs::Resolve("C:\elsewhere");
  fs::create_directories(elsewhere);
  const fs::path apps = winshell::ApplicationsFolder();
  fs::create_directories(apps.parent_path());
  fs::create_directory_symlink(elsewhere, apps);
  Sample s;
  Load(s.packer.build());
  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);
  EXPECT_TRUE(fs::is_empty(elsewhere)) << fs::directory_iterator(elsewhere)->path();
  ASSERT_FALSE(State().FailedRegistrations.empty());
  EXPECT_TRUE(State().MissingFiles.empty());
  std::string errors;
  for (const auto& e : State().ErrorList) errors += e + "\n";
  EXPECT_NE(errors.find("Fehler beim Anlegen des Men\xC3\xBC" "eintrags"), std::string::npos) << errors;
  EXPECT_NE(errors.find("Fehler beim Anmelden des Programms am Desktop:\r\n" + apps.string()), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("symbolischer Link"), std::string::npos) << errors;
  // Each names the link itself, not the file it would have written.
  EXPECT_EQ(errors.find(".desktop ist eine Verkn"), std::string::npos) << errors;
}

// Each cause a person can act on names the place on this machine; a full
// disk also the space needed.
TEST_F(Install, WriteErrorsNameTheCauseAndThePlace) {
  const std::string place = winfs::ShownPath("C:\\KEVOR");
  const std::pair<int, std::string> rows[] = {
      {ENOSPC, "Auf dem Datentr\xC3\xA4ger von " + place + " ist nicht gen\xC3\xBCgend Platz: ben\xC3\xB6tigt werden 3.0 MB"},
      {EDQUOT, "ist nicht gen\xC3\xBCgend Platz"},
      {EROFS, "Der Ordner " + place + " ist schreibgesch\xC3\xBCtzt"},
      {EACCES, "Der Ordner " + place + " ist schreibgesch\xC3\xBCtzt"},
      {ELOOP, "Im Pfad " + place + " liegt eine Verkn\xC3\xBCpfung"},
      {EIO, ""}};
  for (const auto& [error, told] : rows) {
    const std::string cause = WriteErrorCause(error, "C:\\KEVOR", 3u << 20);
    if (told.empty()) EXPECT_EQ(cause, "") << error;
    else EXPECT_NE(cause.find(told), std::string::npos) << error << ": " << cause;
  }
}

// A link planted at the manifest's folder: an install that could not be
// removed again writes nothing (neither behind the link nor elsewhere) and
// says why.
TEST_F(Install, ALinkInPlaceOfTheManifestFolderStopsTheInstall) {
  namespace fs = std::filesystem;
  const fs::path outside = winfs::Resolve("C:\\outside");
  fs::create_directories(outside);
  ASSERT_TRUE(winfs::WriteFileBytes("C:\\outside\\ZMX3D.KEY", "someone's"));
  winfs::MkDir(State().InstallerDataDir);
  fs::create_directory_symlink(outside, winfs::Resolve(State().ManifestDir));
  const auto before = FilesInRoot();
  Sample s;
  Load(s.packer.build());
  BeginInstall();
  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);
  EXPECT_EQ(State().PageResult, kPageCancel);
  EXPECT_EQ(page.ended, 1);
  EXPECT_EQ(FilesInRoot(), before);
  EXPECT_EQ(winfs::ReadFileBytes("C:\\outside\\ZMX3D.KEY"), "someone's");
  ASSERT_EQ(page.errors.size(), 1u);
  EXPECT_NE(page.errors[0].find("Im Pfad " + winfs::ShownPath(State().ManifestDir) + " liegt eine Verkn\xC3\xBCpfung"),
            std::string::npos)
      << page.errors[0];
}

TEST_F(Install, CorruptMemberIsACopyErrorAndLeavesNothingHalfWritten) {
  Sample s;
  Load(s.packer.build({}, {.corruptMember = true}));
  RecordingPage page;
  InstallFiles(page);  // asks at every error and goes on

  EXPECT_FALSE(winfs::PathExists(kExe));
  ASSERT_FALSE(page.errors.empty());
  EXPECT_EQ(page.errors[0].rfind("Fehler beim Kopieren einer Datei:\r\n" + std::string(kExe), 0), 0u);
  for (const auto& f : FilesInRoot()) EXPECT_EQ(f.find("zimview.exe"), std::string::npos) << f;
  // The broken program gets no association.
  EXPECT_FALSE(KeyExists(HKCR, ".emo"));
  EXPECT_EQ(Read(kOcx), s.control) << "the install goes on with the next file";
}

TEST_F(Install, AbortStopsAtOnceAndNoGoesOnWithoutFurtherQuestions) {
  for (bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    SetUp();
    Sample s;
    Load(s.packer.build({}, {.corruptMember = true}));
    RecordingPage page;
    page.answer = kErrorAbort;
    page.confirmAbort = confirm;
    InstallFiles(page);
    EXPECT_EQ(page.errors.size(), 1u);
    EXPECT_EQ(page.ended, 1);
    EXPECT_EQ(State().PageResult, confirm ? kPageCancel : kPageNext);
    EXPECT_EQ(State().ErrorMode, kErrorAbort);
    // Abort confirmed: no registration and no uninstall entry; otherwise both.
    EXPECT_EQ(page.count("Registriere"), confirm ? 0u : 1u);
    EXPECT_EQ(KeyExists(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-ZMX3D"), !confirm);
    // The file that could not be copied is named for the finish page.
    EXPECT_EQ(State().MissingFiles, std::vector<std::string>{winfs::ShownPath(kExe)});
    TearDown();
  }
}

TEST_F(Install, HostileNamesAndRegistryRowsAreRefused) {
  pkpack::ArchivePacker packer;
  packer.profile().title = "Hostile";
  packer.profile().setupID = "..\\..\\Evil";
  packer.profile().uninstallInfo = 1;
  const size_t c = packer.addComponent("Alles", "", true, true);
  auto add = [&](const char* name, const char* macro, const char* sub) {
    SetupFileEntry e;
    e.name = name;
    e.dirMacro = macro;
    e.subFolder = sub;
    packer.addFile(c, e, installer_test::Bytes("evil"));
  };
  add("..\\evil1.txt", "$AppPath", "");
  add("evil2.txt", "$AppPath", "..\\..\\..");
  add("C:\\evil3.txt", "$WinPath", "");
  add("evil4.txt", "$AppData", "D:\\x");
  add("evil5.txt", "$AppPath", "/etc");
  add("evil\n6.txt", "$AppPath", "");
  add("evil7.txt", "$AppPath", "sub\\..\\..\\x");
  SetupFileEntry txt;
  txt.name = "viewer.exe";
  txt.associate = 1;
  txt.extension = "txt";
  txt.className = "txtfile";
  txt.appPaths = 1;
  packer.addFile(c, txt, installer_test::Bytes("program"));
  Load(packer.build());
  State().InstallDir = "C:\\KEVOR\\Deep\\Target";

  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);

  EXPECT_EQ(State().ErrorList.size(), 9u);  // seven names, the association and App Paths
  for (const auto& f : FilesInRoot()) EXPECT_EQ(f.find("evil"), std::string::npos) << f;
  EXPECT_FALSE(std::filesystem::exists("/etc/evil5.txt"));
  EXPECT_TRUE(winfs::FileExists("C:\\KEVOR\\Deep\\Target\\viewer.exe"));
  EXPECT_FALSE(KeyExists(HKCR, ".txt"));
  EXPECT_FALSE(KeyExists(HKCR, "txtfile"));
  EXPECT_FALSE(KeyExists(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\viewer.exe"));
  // A setup identifier that is no plain name writes no install data.
  EXPECT_FALSE(KeyExists(HKLM, "Software\\KEVOR\\Installer"));
  EXPECT_FALSE(KeyExists(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

TEST_F(Install, ProgressBarCountsBulletsAndSkipsUnchangedTexts) {
  struct StatusPage : InstallPage {
    std::vector<std::string> shown;
    void SetStatus(const std::string& t) override { shown.push_back(t); }
  } page;
  auto bullets = [](const std::string& s) { return s.size() / 3; };
  ShowProgress(page, 100);
  ShowProgress(page, 100);
  ShowProgress(page, 50);
  ShowProgress(page, 0.4);
  ShowProgress(page, 250);
  ASSERT_EQ(page.shown.size(), 4u);
  EXPECT_EQ(bullets(page.shown[0]), 53u);
  EXPECT_EQ(bullets(page.shown[1]), 26u);  // 26.5 to even
  EXPECT_EQ(page.shown[2], "");
  EXPECT_EQ(bullets(page.shown[3]), 53u);
}

// The records are made from the bytes as they are written, not read back:
// they must still say what reading the installed file says, for members read
// ahead and for large ones streamed, compressed or stored.
TEST_F(Install, RecordsWhatReadingTheInstalledFileGives) {
  pkpack::ArchivePacker packer;
  const size_t all = packer.addComponent("Alles", "", true, true);
  const struct {
    const char* name;
    size_t size;
    bool compressed;
  } cases[] = {
      {"klein.dat", 1000, true},
      {"klein gespeichert.dat", 700, false},
      {"gross.dat", 3 * (MemberReadAhead::kMostAhead + 1), true},
      {"gross gespeichert.dat", MemberReadAhead::kMostAhead + 1, false},
  };
  uint8_t seed = 1;
  for (const auto& c : cases) {
    SetupFileEntry e;
    e.name = c.name;
    e.writeTime = 0x01D6E0A1B2C3D4E5ull + seed;
    packer.addFile(all, e, Pattern(c.size, seed++), c.compressed);
  }
  Load(packer.build());
  RecordingPage page;
  InstallFiles(page);
  ASSERT_EQ(State().ErrorCount(), 0);

  ASSERT_EQ(State().Installed.size(), std::size(cases));
  for (const auto& c : cases) {
    const std::string target = std::string("C:\\KEVOR\\") + c.name;
    const InstalledFile* made = FindRecord(State().Installed, target);
    const auto read = RecordPlacedFile(target);
    ASSERT_TRUE(made && read) << c.name;
    EXPECT_EQ(made->size, static_cast<int64_t>(c.size)) << c.name;
    EXPECT_EQ(made->size, read->size) << c.name;
    EXPECT_EQ(made->checksum, read->checksum) << c.name;
    EXPECT_EQ(made->writeTime, read->writeTime) << c.name;
    EXPECT_TRUE(PlacedAsRecorded(*made)) << c.name;
  }
}

// Many small files in a few folders: the install's cost grows with their
// number as the files do (each one recorded for the uninstaller too).
TEST_F(Install, CostGrowsLinearlyWithTheNumberOfFiles) {
  std::map<size_t, std::vector<uint8_t>> archives;
  int run = 0;
  const auto prepare = [&](size_t n) {
    std::vector<uint8_t>& bytes = archives[n];
    if (bytes.empty()) {
      pkpack::ArchivePacker packer;
      const size_t all = packer.addComponent("Alles", "", true, true);
      for (size_t i = 0; i < n; ++i) {
        SetupFileEntry e;
        e.name = "Datei " + std::to_string(i) + ".txt";
        e.subFolder = "Ordner " + std::to_string(i % 16);
        packer.addFile(all, e, installer_test::Bytes("Inhalt " + std::to_string(i)));
      }
      bytes = packer.build();
    }
    TearDown();
    SetUp();
    State().InstallDir = "C:\\Lauf" + std::to_string(run++);
    Load(bytes);
    return [] {
      RecordingPage page;
      InstallFiles(page);
      EXPECT_EQ(State().ErrorCount(), 0);
    };
  };
  EXPECT_LT(kvbase::GrowthRatio(1000, prepare), kvbase::kMaxGrowth);
}

}  // namespace
