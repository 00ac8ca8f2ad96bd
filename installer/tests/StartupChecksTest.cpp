#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "installer/setup/AccessChecks.h"
#include "installer/setup/SystemFolders.h"
#include "installer/setup/TempFileName.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/win/Clock.h"

namespace {

using namespace pkstub;

// A private user base with its own registry store, a virtual clock at
// 5 March 2024 14:07:09, the installer in C:\SETUP and no TEMP or TMP.
class StartupChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"TEMP", "TMP"}) {
      if (const char* s = std::getenv(v)) saved_.emplace_back(v, s);
      unsetenv(v);
    }
    clock_ = win::UseVirtualClock();
    ASSERT_TRUE(clock_->setLocalTime({2024, 3, 2, 5, 14, 7, 9, 0}));
    SetInstallerFolder("C:\\SETUP");
    winfs::MkDir("C:\\SETUP");
    winreg::SetStoreFile({});
  }
  void TearDown() override {
    winreg::SetStoreFile({});
    SetInstallerFolder("");
    win::SetClock(nullptr);
    unsetenv("TEMP");
    unsetenv("TMP");
    for (const auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
  }

  // A regular file where a folder would have to be: nothing below it can be made.
  static std::string Blocker() {
    winfs::WriteFileBytes("C:\\BLOCKER", "x");
    return "C:\\BLOCKER";
  }

  static std::string FolderOf(const std::string& name) { return name.substr(0, name.rfind('\\')); }

  winfs::ScopedUserBase base_;
  std::shared_ptr<win::VirtualClock> clock_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(StartupChecks, TempNamesCarryTimeCounterAndExtension) {
  TempFileCounter = 0;
  const std::string a = NewTempFileName();
  const std::string b = NewTempFileName("");
  EXPECT_EQ(a.substr(a.rfind('\\') + 1), "24030514070900001.TMP");
  EXPECT_EQ(b.substr(b.rfind('\\') + 1), "24030514070900002.TMP");
  EXPECT_TRUE(NewTempFileName("dat").ends_with("00003.dat"));
  EXPECT_TRUE(NewTempFileName(".dat").ends_with("00004.dat"));

  TempFileCounter = 99999;
  EXPECT_TRUE(NewTempFileName().ends_with("00001.TMP"));
}

TEST_F(StartupChecks, TempNamesLieInAPrivateFolderOfTheBase) {
  // TEMP names a missing folder and TMP is unset: the installer's folder.
  setenv("TEMP", "C:\\NOWHERE", 1);
  const std::string inSetup = FolderOf(NewTempFileName());
  EXPECT_EQ(FolderOf(inSetup), "C:\\SETUP");

  winfs::MkDir("C:\\TMP");
  setenv("TMP", "C:\\TMP", 1);
  unsetenv("TEMP");
  const std::string inTmp = FolderOf(NewTempFileName());
  EXPECT_EQ(FolderOf(inTmp), "C:\\TMP");
  EXPECT_EQ(FolderOf(NewTempFileName()), inTmp);  // made once

  struct stat st {};
  ASSERT_EQ(::stat(winfs::Resolve(inTmp).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A base that cannot hold a folder falls back to the private user base.
  setenv("TMP", Blocker().c_str(), 1);
  EXPECT_TRUE(winfs::FolderExists(FolderOf(NewTempFileName())));
}

TEST_F(StartupChecks, TempNameOfAnExistingFileIsFreedFirst) {
  TempFileCounter = 40;
  const std::string name = NewTempFileName("x");
  ASSERT_TRUE(winfs::WriteFileBytes(name, "old"));
  TempFileCounter = 40;
  EXPECT_EQ(NewTempFileName("x"), name);
  EXPECT_FALSE(winfs::FileExists(name));
}

TEST_F(StartupChecks, SystemFolderWriteTest) {
  EXPECT_TRUE(CanWriteSystemDir());
  EXPECT_FALSE(winfs::FileExists(QuerySystemDir() + "\\$check$.tmp"));

  winfs::SetSystemDirectory(Blocker() + "\\SYSTEM32");
  EXPECT_FALSE(CanWriteSystemDir());
}

TEST_F(StartupChecks, RegistryWriteTest) {
  const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer";
  // The check leaves no row: its key goes with the keys above it that hold nothing else.
  EXPECT_TRUE(CanWriteRegistry());
  winreg::HKEY h = 0;
  EXPECT_EQ(winreg::RegOpenKeyEx(winreg::HKEY_LOCAL_MACHINE, "SOFTWARE", 0, winreg::KEY_READ, &h),
            winreg::ERROR_FILE_NOT_FOUND);
  // A key that holds more stays, without the check's value.
  ASSERT_EQ(winreg::RegCreateKeyEx(winreg::HKEY_LOCAL_MACHINE, key, 0, "", winreg::REG_OPTION_NON_VOLATILE,
                                   winreg::KEY_ALL_ACCESS, nullptr, &h, nullptr),
            winreg::ERROR_SUCCESS);
  const std::string other = "x";
  ASSERT_EQ(winreg::RegSetValueEx(h, "Other", 0, winreg::REG_SZ, reinterpret_cast<const uint8_t*>(other.c_str()), 2),
            winreg::ERROR_SUCCESS);
  winreg::RegCloseKey(h);
  EXPECT_TRUE(CanWriteRegistry());
  ASSERT_EQ(winreg::RegOpenKeyEx(winreg::HKEY_LOCAL_MACHINE, key, 0, winreg::KEY_READ, &h), winreg::ERROR_SUCCESS);
  uint32_t type = 0, size = 0;
  EXPECT_EQ(winreg::RegQueryValueEx(h, "CheckDate", nullptr, &type, nullptr, &size), winreg::ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(winreg::RegQueryValueEx(h, "Other", nullptr, &type, nullptr, &size), winreg::ERROR_SUCCESS);
  winreg::RegCloseKey(h);

  // A store that cannot be written.
  winreg::SetStoreFile(winfs::Resolve(Blocker()) / "registry");
  EXPECT_FALSE(CanWriteRegistry());
}

}  // namespace

// Why a folder of the setup cannot be had, told with the folder's name.
TEST(PlaceCauses, NameTheLinkTheFileOrNothing) {
  namespace fs = std::filesystem;
  winfs::ScopedUserBase scratch;
  const fs::path dir = scratch.path() / "causes";
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  std::ofstream(dir / "file") << "x";
  const std::pair<fs::path, std::string> rows[] = {
      {dir / "link", (dir / "link").string() + " ist eine Verkn\xC3\xBCpfung"},
      {dir / "link" / "below", ""},  // the link above is the person's, as any folder above the setup's own
      {dir / "file", (dir / "file").string() + " ist eine Datei"},
      {dir / "real", ""},
      {dir / "missing" / "deeper", ""}};
  for (const auto& [folder, told] : rows) {
    const std::string cause = pkstub::PlaceCause(folder);
    if (told.empty()) EXPECT_EQ(cause, "") << folder;
    else EXPECT_EQ(cause.rfind(told, 0), 0u) << folder << ": " << cause;
  }
  // A read-only file system is named by its nearest folder.
  if (struct statvfs v {}; ::statvfs("/sys", &v) == 0 && (v.f_flag & ST_RDONLY))
    EXPECT_NE(pkstub::PlaceCause("/sys/kevor3d").find("schreibgesch\xC3\xBCtzten"), std::string::npos);
}

namespace {

// What PlaceCause tells of `folder` in a child made ready by `prepare`
// (false: it could not be, the case is skipped); empty then.
std::optional<std::string> CauseInAChild(const std::filesystem::path& folder, const std::function<bool()>& prepare) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    if (!prepare()) ::_exit(77);
    const std::string cause = pkstub::PlaceCause(folder);
    (void)!::write(out[1], cause.data(), cause.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string got;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return got;
}

// A mount namespace of its own with a tmpfs of 64 KiB at /tmp, filled to
// the last block; false when the system lets no user mount one.
bool FullTmp() {
  const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  std::ofstream("/proc/self/setgroups") << "deny";
  std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
  std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", "/tmp", "tmpfs", 0, "size=64k") != 0)
    return false;
  std::ofstream fill("/tmp/fill");
  const std::string block(4096, 'x');
  for (int i = 0; i < 32 && fill.write(block.data(), block.size()); ++i) fill.flush();
  return true;
}

}  // namespace

// A full disk is named as full, not as missing rights.
TEST(PlaceCauses, AFullDiskIsNamedFull) {
  const auto cause = CauseInAChild("/tmp/kevor3d", FullTmp);
  if (!cause) GTEST_SKIP() << "no tmpfs of one's own here";
  EXPECT_EQ(*cause, "/tmp liegt auf einem vollen Datentr\xC3\xA4ger. Bitte schaffen Sie dort Platz und starten Sie "
                    "das Setup erneut.");
}

namespace {

// Link calls that fail with `error` from here on (a seccomp filter), as on
// a file system without links or with no room left.
bool LinksFailWith(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_symlinkat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// A file system that refuses links however it says so, and one with no
// room left for the probe, are each named for what they are.
TEST(PlaceCauses, NoLinksAndNoRoomAreNamedByTheProbesError) {
  winfs::ScopedUserBase scratch;
  const std::pair<int, const char*> rows[] = {
      {EPERM, "ohne Verkn\xC3\xBCpfungen"}, {ENOSYS, "ohne Verkn\xC3\xBCpfungen"},
      {EOPNOTSUPP, "ohne Verkn\xC3\xBCpfungen"}, {ENOSPC, "vollen Datentr\xC3\xA4ger"},
      {EDQUOT, "vollen Datentr\xC3\xA4ger"}};
  for (const auto& [error, told] : rows) {
    SCOPED_TRACE(error);
    const auto cause = CauseInAChild(scratch.path(), [error = error] { return LinksFailWith(error); });
    if (!cause) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_NE(cause->find(told), std::string::npos) << *cause;
  }
}
