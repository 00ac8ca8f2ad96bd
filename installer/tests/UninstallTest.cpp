// KVUNINST on the sample setup: the question, an unreadable manifest, an
// install that was cancelled after its first file, a registry that cannot be
// changed, extreme file times, and links planted before or during the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "installer/setup/Components.h"
#include "installer/setup/RuntimeLibrary.h"
#include "installer/setup/SystemFolders.h"
#include "installer/setup/UninstallManifest.h"
#include "installer/tests/InstallFixture.h"
#include "installer/tests/SampleArchive.h"
#include "installer/uninstall/Uninstaller.h"
#include "platform/shell/Process.h"
#include "platform/shell/Shortcuts.h"

namespace {

using namespace pkstub;
using installer_test::InstallRoot;
using installer_test::Pattern;
using installer_test::RecordingPage;
using installer_test::Sample;
using kevor::CLS_Registry;

const char* const kExe = "C:\\KEVOR\\zimview.exe";
const char* const kOcx = "C:\\WINDOWS\\SYSTEM32\\kevor_zm.ocx";
const char* const kUninstaller = "C:\\Users\\Test\\AppData\\KEVOR Installer\\KVUNINST.EXE";
const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KV-ZMX3D";

struct ScriptedUi final : kvuninst::UninstallUi {
  bool answer = true;
  int questions = 0;
  std::string told;
  bool Confirm(const std::string&) override { return ++questions, answer; }
  void Tell(const std::string& text) override { told += text; }
};

class Uninstall : public InstallRoot {
 protected:
  // Installs the sample (stopping after the first file when asked) and
  // writes the manifest as start-up does; its path.
  std::string Installed(bool cancelAfterFirstFile = false) {
    Sample s;
    return Installed(s.packer, cancelAfterFirstFile);
  }
  std::string Installed(const pkpack::ArchivePacker& packer, bool cancelAfterFirstFile = false) {
    Load(packer.build());
    RecordingPage page;
    page.answer = kErrorCollect;
    if (cancelAfterFirstFile)
      page.onItem = [&](const std::string& item) {
        if (item.rfind("Entpacke", 0) == 0) page.CancelRequested = true;
      };
    InstallFiles(page);
    auto file = ArchiveFile::Open(winfs::Resolve(State().ArchivePath));
    const auto archive = ReadSetupArchive(*file);
    const std::string manifest = *UninstallManifestPath(State().ManifestDir, archive.profile.setupID);
    winfs::MkDir(State().InstallerDataDir);
    winfs::MkDir(State().ManifestDir);
    EXPECT_TRUE(WriteUninstallManifest(manifest, archive.packedDirectory, 0.7, State().Installed));
    return manifest;
  }
};

TEST_F(Uninstall, NoOrAnUnreadableManifestRemovesNothing) {
  const std::string manifest = Installed();
  const auto before = FilesInRoot();
  ScriptedUi no;
  no.answer = false;
  EXPECT_FALSE(kvuninst::RunUninstaller("\"" + manifest + "\"", no).started);
  EXPECT_EQ(no.questions, 1);

  ScriptedUi ui;
  EXPECT_FALSE(kvuninst::RunUninstaller("C:\\Users\\Test\\AppData\\KEVOR Installer\\Projects\\NONE.KEY", ui).started);
  ASSERT_TRUE(winfs::WriteFileBytes("C:\\broken.key", std::string(200, 'x')));
  EXPECT_FALSE(kvuninst::RunUninstaller("C:\\broken.key", ui).started);
  EXPECT_EQ(ui.questions, 0);
  EXPECT_NE(ui.told.find("Es wurde nichts entfernt."), std::string::npos);

  auto after = FilesInRoot();
  std::erase_if(after, [](const std::string& f) { return f.find("broken.key") != std::string::npos; });
  EXPECT_EQ(after, before);
  EXPECT_TRUE(KeyExists(CLS_Registry::HKEY_LOCAL_MACHINE, kUninstallKey));
}

TEST_F(Uninstall, AfterACancelledInstallRemovesWhatWasMade) {
  const std::string manifest = Installed(true);
  ASSERT_EQ(winfs::FileExists(kExe) + winfs::FileExists(kOcx) + winfs::FileExists(kUninstaller), 1);
  ScriptedUi ui;
  const auto result = kvuninst::RunUninstaller(manifest, ui);
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(ui.questions, 1);
  EXPECT_TRUE(result.kept.empty()) << ui.told;
  for (const char* file : {kExe, kOcx, kUninstaller}) EXPECT_FALSE(winfs::FileExists(file)) << file;
  EXPECT_FALSE(winfs::FileExists(manifest));
  for (const char* key : {kUninstallKey, "Software\\KEVOR\\Installer\\ZMX3D",
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zimview.exe"})
    EXPECT_FALSE(KeyExists(CLS_Registry::HKEY_LOCAL_MACHINE, key)) << key;
  EXPECT_FALSE(std::filesystem::exists(winshell::ApplicationsFolder())) << "shortcuts and the folders they made are gone";
}

// An installed program that still runs is quitted first: the person is
// told, and nothing goes until it has ended (or everything stays on No).
TEST_F(Uninstall, ARunningProgramIsQuittedFirst) {
  const std::string manifest = Installed();
  const std::filesystem::path exe = winfs::Resolve(kExe);
  std::filesystem::copy_file("/bin/sleep", exe, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  const auto pid = winshell::StartProcess(exe.string(), {"60"});
  ASSERT_TRUE(pid);
  while (std::filesystem::read_symlink("/proc/" + std::to_string(*pid) + "/exe") != exe) {
  }
  struct QuitOnSecondQuestion final : kvuninst::UninstallUi {
    int pid = 0, questions = 0;
    bool quit = true;
    std::string asked;
    bool Confirm(const std::string& q) override {
      asked += q + "\n";
      if (++questions < 2) return true;
      if (!quit) return false;
      ::kill(pid, SIGKILL);
      while (winshell::ProcessRunning(pid)) {
      }
      return true;
    }
    void Tell(const std::string&) override {}
  } ui;
  ui.pid = *pid;
  ui.quit = false;
  EXPECT_FALSE(kvuninst::RunUninstaller(manifest, ui).started);
  EXPECT_EQ(ui.questions, 2);
  EXPECT_NE(ui.asked.find("l\xC3\xA4uft noch"), std::string::npos) << ui.asked;
  EXPECT_TRUE(std::filesystem::exists(exe));
  ui.quit = true;
  ui.questions = 0;
  EXPECT_TRUE(kvuninst::RunUninstaller(manifest, ui).started);
  EXPECT_EQ(ui.questions, 2);
  EXPECT_FALSE(winshell::ProcessRunning(*pid));
}

TEST_F(Uninstall, ARegistryThatCannotBeChangedStopsItBeforeAnyFileGoes) {
  const std::string manifest = Installed();
  const auto before = FilesInRoot();
  // Another process holds the store's lock for longer than the uninstaller waits.
  const int lock = ::open((winreg::StoreFile().string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  winreg::SetLockWait(std::chrono::milliseconds(0));
  ScriptedUi ui;
  const auto result = kvuninst::RunUninstaller(manifest, ui);
  ::close(lock);
  winreg::SetLockWait(std::chrono::seconds(5));
  EXPECT_TRUE(result.rowsFailed);
  EXPECT_FALSE(result.complete);
  EXPECT_TRUE(result.removed.empty());
  EXPECT_EQ(FilesInRoot(), before);
  EXPECT_EQ(ui.told.find("wurde entfernt"), std::string::npos) << ui.told;
  EXPECT_NE(ui.told.find("Es wurde nichts entfernt."), std::string::npos) << ui.told;
  EXPECT_TRUE(KeyExists(CLS_Registry::HKEY_LOCAL_MACHINE, kUninstallKey));
}

// A FIFO among the menu entries stops the desktop's tool before it could
// wait on it: the uninstall ends, names the FIFO and is no success.
TEST_F(Uninstall, AFifoAmongTheMenuEntriesIsNamedAndNothingWaits) {
  const std::string manifest = Installed();
  const auto fifo = winshell::ApplicationsFolder() / "other.desktop";
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ScriptedUi ui;
  const auto result = kvuninst::RunUninstaller(manifest, ui);
  EXPECT_TRUE(result.started);
  EXPECT_FALSE(result.complete);
  EXPECT_NE(ui.told.find(fifo.string() + " (keine gew\xC3\xB6hnliche Datei"), std::string::npos) << ui.told;
  EXPECT_FALSE(winfs::FileExists(kExe));
  EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
}

// A small setup: two files in the install folder and two in "Projekte".
struct ProjectSetup {
  pkpack::ArchivePacker packer;
  explicit ProjectSetup(uint64_t writeTime = 0x01D6E0A1B2C3D4E5ull) {
    auto& p = packer.profile();
    p.title = "Projekte";
    p.setupID = "PROJ";
    p.uninstallInfo = 1;
    const size_t c = packer.addComponent("Alles", "", true, true);
    int n = 0;
    for (const char* sub : {"", "Projekte"})
      for (const char* name : {"a.txt", "b.txt"}) {
        pkpack::SetupFileEntry e;
        e.name = name;
        e.dirMacro = "$AppPath";
        e.subFolder = sub;
        e.writeTime = e.accessTime = writeTime;
        packer.addFile(c, e, Pattern(100 + n * 10, static_cast<uint8_t>(n)));
        ++n;
      }
  }
};

TEST_F(Uninstall, FilesWithTimesBeyondWhatFilesCarryAreRemovedAsInstalled) {
  // 1650 and 2600: clamped when installed, compared clamped when removed.
  for (const uint64_t writeTime : {15778368000000000ull, 315537897600000000ull}) {
    ProjectSetup setup(writeTime);
    const std::string manifest = Installed(setup.packer);
    ScriptedUi ui;
    const auto result = kvuninst::RunUninstaller(manifest, ui);
    EXPECT_TRUE(result.kept.empty()) << ui.told;
    EXPECT_FALSE(winfs::FolderExists("C:\\KEVOR")) << writeTime;
  }
}

class UninstallLinks : public Uninstall {
 protected:
  // A folder outside the install with copies of the install's files: same
  // size and time, so that only the way to them tells them apart.
  std::filesystem::path CopyOutside(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path from = winfs::Resolve(folder), to = winfs::Resolve("C:\\outside");
    fs::copy(from, to, fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(from))
      if (e.is_regular_file()) fs::last_write_time(to / fs::relative(e.path(), from), e.last_write_time());
    fs::create_directory(to / "leer");
    return to;
  }
  static std::vector<std::string> Listed(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      out.push_back(std::filesystem::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(UninstallLinks, APlantedLinkIsNeitherEnteredNorFollowed) {
  // Each folder replaced by a link to its copy outside.
  for (const char* linked : {"C:\\KEVOR\\Projekte", "C:\\KEVOR"}) {
    SCOPED_TRACE(linked);
    ProjectSetup setup;
    const std::string manifest = Installed(setup.packer);
    const auto outside = CopyOutside(linked);
    const auto before = Listed(outside);
    std::filesystem::remove_all(winfs::Resolve(linked));
    std::filesystem::create_directory_symlink(outside, winfs::Resolve(linked));
    ScriptedUi ui;
    EXPECT_FALSE(kvuninst::RunUninstaller(manifest, ui).complete) << "something stays: no success";
    EXPECT_EQ(Listed(outside), before);
    // The link alone is named, not every file below it.
    EXPECT_NE(ui.told.find(winfs::ShownPath(linked) + " (liegt hinter einer Verkn"), std::string::npos) << ui.told;
    EXPECT_EQ(ui.told.find(winfs::ShownPath(linked) + "/"), std::string::npos) << ui.told;
    std::filesystem::remove_all(outside);
    std::filesystem::remove_all(winfs::Resolve("C:\\KEVOR"));
  }
}

TEST_F(UninstallLinks, AFolderSwappedForALinkDuringTheRunLeavesTheOutsideAlone) {
  namespace fs = std::filesystem;
  for (int round = 0; round < 20; ++round) {
    ProjectSetup setup;
    const std::string manifest = Installed(setup.packer);
    const auto outside = CopyOutside("C:\\KEVOR\\Projekte");
    const auto before = Listed(outside);
    const fs::path real = winfs::Resolve("C:\\KEVOR\\Projekte"), aside = real.parent_path() / "aside";
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      std::error_code ec;
      while (!stop) {
        fs::rename(real, aside, ec);
        fs::create_directory_symlink(outside, real, ec);
        fs::remove(real, ec);
        fs::rename(aside, real, ec);
      }
    });
    ScriptedUi ui;
    kvuninst::RunUninstaller(manifest, ui);
    stop = true;
    swapper.join();
    ASSERT_EQ(Listed(outside), before) << "round " << round << ": " << ui.told;
    fs::remove_all(outside);
    fs::remove_all(winfs::Resolve("C:\\KEVOR"));
  }
}

// Links planted above the install's folders: at the Windows folder (above
// the system folder and its helper files) and at the manifest's folder.
TEST_F(UninstallLinks, LinksAboveTheSystemAndTheManifestFolderLeadNowhere) {
  namespace fs = std::filesystem;
  for (const char* linked : {"C:\\WINDOWS", "C:\\Users\\Test\\AppData\\KEVOR Installer\\Projects"}) {
    SCOPED_TRACE(linked);
    ProjectSetup setup;
    const std::string manifest = Installed(setup.packer);
    for (const char* helper : {kSetupKitFile, kZlibControlFile, RuntimeLibraryName})
      ASSERT_TRUE(winfs::WriteFileBytes(SystemHelperFile(helper), "someone's"));
    const auto outside = CopyOutside(linked);
    const auto before = Listed(outside);
    ASSERT_FALSE(before.empty());
    fs::remove_all(winfs::Resolve(linked));
    fs::create_directory_symlink(outside, winfs::Resolve(linked));
    ScriptedUi ui;
    kvuninst::RunUninstaller(manifest, ui);
    EXPECT_EQ(Listed(outside), before) << ui.told;
    fs::remove(winfs::Resolve(linked));
    fs::remove_all(outside);
    fs::remove_all(winfs::Resolve("C:\\KEVOR"));
  }
}

TEST_F(Uninstall, HelperFilesGoOnlyWhenTheyAreTheOnesRecorded) {
  ProjectSetup setup;
  const std::string ours = SystemHelperFile(kSetupKitFile), other = SystemHelperFile(kZlibControlFile),
                    changed = SystemHelperFile(RuntimeLibraryName);
  for (const std::string& f : {ours, other, changed}) ASSERT_TRUE(winfs::WriteFileBytes(f, "carried bytes"));
  for (const std::string& f : {ours, changed}) PutRecord(State().Installed, *RecordPlacedFile(f));
  ASSERT_TRUE(winfs::WriteFileBytes(changed, "carried bytez"));  // same size, other content
  const std::string manifest = Installed(setup.packer);
  ScriptedUi ui;
  const auto result = kvuninst::RunUninstaller(manifest, ui);
  EXPECT_FALSE(winfs::FileExists(ours));
  EXPECT_TRUE(winfs::FileExists(other)) << "not recorded: not ours";
  EXPECT_TRUE(winfs::FileExists(changed)) << "changed since";
  EXPECT_NE(ui.told.find(winfs::ShownPath(changed)), std::string::npos) << ui.told;
}

// A second install over the first keeps what the person changed since,
// says so with the Linux names, and the uninstaller keeps it too.
TEST_F(Uninstall, AReinstallKeepsChangedFilesAndTheUninstallerToo) {
  ProjectSetup setup;
  const std::string manifest = Installed(setup.packer);
  const std::string changed = "C:\\KEVOR\\Projekte\\a.txt";
  const auto original = Read(changed);
  ASSERT_TRUE(original);
  std::string mine(original->begin(), original->end());
  mine[0] = static_cast<char>(mine[0] + 1);  // saved by the person: same size, new time
  ASSERT_TRUE(winfs::WriteFileBytes(changed, mine));

  // The second install, as start-up begins it: the earlier records first.
  State().Previous = ReadUninstallManifest(manifest)->records;
  ASSERT_NE(FindRecord(State().Previous, changed), nullptr);
  State().Installed.clear();
  const std::string again = Installed(setup.packer);
  EXPECT_EQ(winfs::ReadFileBytes(changed), mine);
  EXPECT_EQ(State().KeptFiles, std::vector<std::string>{winfs::ShownPath(changed)});

  ScriptedUi ui;
  const auto result = kvuninst::RunUninstaller(again, ui);
  EXPECT_EQ(winfs::ReadFileBytes(changed), mine);
  EXPECT_NE(ui.told.find(winfs::ShownPath(changed) + " (seit der Installation ge"), std::string::npos) << ui.told;
}

// Runs the uninstaller (answered Yes) in a child process that is killed
// (SIGKILL) as it is about to make its `at`th removal (unlink, unlinkat or
// rmdir), or that ends first.
struct Traced {
  bool traced = false;  // false: no child could be run under the tracer
  bool killed = false;
  int removals = 0;     // made before the kill, or all of them
};
Traced KilledAtRemoval(const std::string& manifest, int at) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Only the removals stop the child for the tracer.
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long nr : {long{SYS_unlinkat},
#ifdef SYS_unlink
                          long{SYS_unlink}, long{SYS_rmdir}
#endif
         })
      filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(nr), 0, 1)),
          filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::raise(SIGSTOP) != 0 ||
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      ::_exit(3);
    ScriptedUi ui;
    kvuninst::RunUninstaller(manifest, ui);
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return {};
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL);
  int removals = 0, pass = 0;
  for (;;) {
    if (::ptrace(PTRACE_CONT, child, nullptr, pass) != 0 || ::waitpid(child, &status, 0) != child) return {};
    if (WIFEXITED(status)) return {WEXITSTATUS(status) == 0, false, removals};
    if (WIFSIGNALED(status)) return {};
    pass = 0;
    if (status >> 8 != (SIGTRAP | PTRACE_EVENT_SECCOMP << 8)) {
      pass = WSTOPSIG(status);  // the child's own signal, delivered
      continue;
    }
    if (++removals == at) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return {WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, true, at - 1};
    }
  }
}

// Killed at each of its removals in turn, the uninstall leaves what a second
// run needs (the manifest, the rows and shortcut that lead to it) until its
// very end; the second run removes the rest and tells what stays. Only the
// folders that held the manifest may outlive it.
TEST_F(Uninstall, ASecondRunFinishesWhatAKilledOneLeft) {
  namespace fs = std::filesystem;
  const std::string manifest = Installed();
  ASSERT_TRUE(winfs::WriteFileBytes("C:\\KEVOR\\mein.zuv", "my own"));  // the person's own file
  // The installed root, put back with its files' times before each run.
  const auto copy = [](const fs::path& from, const fs::path& to) {
    for (const auto& e : fs::recursive_directory_iterator(from)) {
      const fs::path there = to / e.path().lexically_relative(from);
      if (e.is_directory()) {
        fs::create_directories(there);
      } else {
        fs::copy_file(e.path(), there);
        fs::last_write_time(there, e.last_write_time());
      }
    }
  };
  installer_test::TempFolder installed;
  copy(base_.path(), installed.path());
  const auto filesLeft = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(base_.path()))
      if (const auto name = e.path().lexically_relative(base_.path()); e.is_regular_file() && *name.begin() != "config")
        out.push_back(name);  // not the registry's files
    return out;
  };
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at removal " + std::to_string(at));
    for (const auto& e : fs::directory_iterator(base_.path())) fs::remove_all(e.path());
    copy(installed.path(), base_.path());
    const Traced run = KilledAtRemoval(manifest, at);
    ASSERT_TRUE(run.traced) << "the uninstaller could not be run under a tracer";
    if (!run.killed) {  // it ended before removal `at`: every point was tried
      EXPECT_GE(run.removals, 8);
      break;
    }
    if (!winfs::FileExists(manifest)) {
      // Killed among the manifest's folders: only those stay, empty.
      EXPECT_EQ(filesLeft(), std::vector<std::string>{"c/KEVOR/mein.zuv"});
      continue;
    }
    ScriptedUi ui;
    const auto result = kvuninst::RunUninstaller(manifest, ui);
    ASSERT_TRUE(result.started) << ui.told;
    EXPECT_EQ(result.kept, std::vector<std::string>{winfs::ShownPath("C:\\KEVOR") + " (der Ordner ist nicht leer)"})
        << ui.told;
    EXPECT_NE(ui.told.find("wurde entfernt, bis auf das Folgende."), std::string::npos) << ui.told;
    EXPECT_EQ(filesLeft(), std::vector<std::string>{"c/KEVOR/mein.zuv"});
    EXPECT_FALSE(KeyExists(CLS_Registry::HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(CLS_Registry::HKEY_LOCAL_MACHINE, "Software\\KEVOR\\Installer\\ZMX3D"));
  }
}

// Installed in a folder of the person's choice: what the program wrote in its
// own data folder (the language file, the work folder) and the folders the
// install made above its folder go as well.
TEST_F(Uninstall, FromAFolderOfThePersonsChoiceNothingTheSystemMadeStays) {
  State().InstallDir = "C:\\Programme\\Meine\\KEVOR 3D";
  const std::string manifest = Installed();
  ASSERT_TRUE(winfs::FileExists("C:\\Programme\\Meine\\KEVOR 3D\\zimview.exe"));
  winfs::MkDir("C:\\KEVOR");
  winfs::MkDir("C:\\KEVOR\\KV3DTMP");
  ASSERT_TRUE(winfs::WriteFileBytes("C:\\KEVOR\\lang.ini", "[Sprache]\r\n"));
  ScriptedUi ui;
  const auto result = kvuninst::RunUninstaller(manifest, ui);
  EXPECT_TRUE(result.kept.empty()) << ui.told;
  for (const char* gone : {"C:\\KEVOR", "C:\\Programme"}) EXPECT_FALSE(winfs::FolderExists(gone)) << gone;
}

}  // namespace
