// KVSETUP's launcher, started as a person starts KVSETUP: its unpack folder
// goes when the installer program has started, whatever happened to the
// folder's name meanwhile.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <elf.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/tests/SampleArchive.h"
#include "installer/tests/TempFolder.h"

namespace {

// The launcher's environment in the tests: its temporary folder and home in
// `base`, no display.
class LauncherEnvironment {
 public:
  explicit LauncherEnvironment(const std::filesystem::path& base)
      : env_{"TMPDIR=" + base.string(), "HOME=" + base.string(), "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"} {
    for (auto& e : env_) pointers_.push_back(e.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> env_;
  std::vector<char*> pointers_;
};

#ifdef KV_SETUP_STUB
// The folder renamed before the launcher removes it and another put in its
// place (as someone who may rename entries where it was made could do): the
// launcher's folder goes by its new name, and the one in its old place stays.
TEST(Launcher, TheUnpackFolderGoesByTheNameItHasNow) {
  installer_test::TempFolder base;
  struct statvfs vfs {};
  if (::statvfs(base.path().c_str(), &vfs) == 0 && (vfs.f_flag & ST_NOEXEC)) GTEST_SKIP() << "no programs start here";
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, base.path().c_str(), IN_CREATE | IN_ONLYDIR), 0);
  // No display: the installer program ends as soon as it has started.
  LauncherEnvironment environment(base.path());
  char** envp = environment.get();
  // An archive named on the command line is the installer's to check: the
  // program starts and ends at once.
  char missing[] = "/nonexistent/archive";
  char* argv[] = {const_cast<char*>(KV_SETUP_STUB), missing, nullptr};
  pid_t launcher = 0;
  ASSERT_EQ(::posix_spawn(&launcher, KV_SETUP_STUB, nullptr, nullptr, argv, envp), 0);

  std::string made;
  pollfd p{watch, POLLIN, 0};
  while (made.empty() && ::poll(&p, 1, 60000) == 1) {
    alignas(inotify_event) char buf[4096];
    const ssize_t n = ::read(watch, buf, sizeof buf);
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if (e->len && std::string(e->name).rfind("kvsetup-", 0) == 0) made = e->name;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  ASSERT_FALSE(made.empty()) << "no unpack folder was made";
  const auto old = base.path() / made, moved = base.path() / "moved";
  // Renamed once the launcher holds the folder open: a rename between its
  // making and its opening is another case (the launcher then refuses what
  // it finds there).
  const int opened = ::inotify_add_watch(watch, old.c_str(), IN_OPEN);
  const auto holds = [&] {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(launcher) + "/fd", ec)) {
      std::error_code ignored;
      if (std::filesystem::read_symlink(fd.path(), ignored) == old) return true;
    }
    return false;
  };
  if (opened >= 0 && !holds()) {
    bool seen = false;
    while (!seen && ::poll(&p, 1, 60000) == 1) {
      alignas(inotify_event) char buf[4096];
      const ssize_t n = ::read(watch, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->wd == opened && (e->mask & IN_OPEN)) seen = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }
  ::close(watch);
  const bool renamed = ::rename(old.c_str(), moved.c_str()) == 0;
  if (renamed) {
    std::filesystem::create_directory(old);
    std::ofstream(old / "theirs") << "someone else's";
  }
  int status = 0;
  ASSERT_EQ(::waitpid(launcher, &status, 0), launcher);
  ASSERT_TRUE(renamed) << "the folder went before it could be renamed";
  EXPECT_FALSE(std::filesystem::exists(moved)) << "the launcher's folder stayed behind";
  EXPECT_TRUE(std::filesystem::exists(old / "theirs")) << "the folder in its old place is not the launcher's";
}
#endif

#ifdef KV_SETUP_STUB
// Where a section of the launcher's file lies: {offset, size}.
std::pair<uint64_t, uint64_t> SectionOf(const std::vector<uint8_t>& elf, const char* wanted) {
  Elf64_Ehdr eh;
  std::memcpy(&eh, elf.data(), sizeof eh);
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  std::memcpy(sh.data(), elf.data() + eh.e_shoff, sh.size() * sizeof(Elf64_Shdr));
  const char* names = reinterpret_cast<const char*>(elf.data() + sh[eh.e_shstrndx].sh_offset);
  for (const auto& s : sh)
    if (std::strcmp(names + s.sh_name, wanted) == 0) return {s.sh_offset, s.sh_size};
  return {0, 0};
}

// KVSETUP cut short anywhere, as a download broken off, or with a byte
// flipped: the launcher tells of the damaged archive and ends with 1, never
// runs into the damage, and leaves no folder. The whole file starts the
// installer.
TEST(Launcher, ACutOrFlippedKvsetupIsToldAsDamagedNeverCrashes) {
  installer_test::TempFolder base, logs;
  struct statvfs vfs {};
  if (::statvfs(base.path().c_str(), &vfs) == 0 && (vfs.f_flag & ST_NOEXEC)) GTEST_SKIP() << "no programs start here";
  std::ifstream in(KV_SETUP_STUB, std::ios::binary);
  const std::vector<uint8_t> stub((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  installer_test::Sample sample;
  const std::vector<uint8_t> whole = sample.packer.build(stub);
  const auto carried = SectionOf(stub, ".kv_carried");
  ASSERT_GT(carried.second, 0u);
  const std::pair<const char*, uint64_t> cuts[] = {
      {"in the carried programs", carried.first + carried.second / 2},
      {"in the carried programs' table", carried.first + 20},
      {"after the program part, before the archive", stub.size() - 1},
      {"in the archive's head", stub.size() + 10},
      {"in the archive's body", (stub.size() + whole.size()) / 2},
      {"in the trailer", whole.size() - 60},
      {"by one byte", whole.size() - 1},
      {"a megabyte short", whole.size() - (1u << 20)},
  };
  LauncherEnvironment environment(base.path());
  char** envp = environment.get();
  const std::string err = (logs.path() / "stderr").string();
  const auto run = [&](const std::vector<uint8_t>& bytes) {
    const std::string file = (logs.path() / "KVSETUP").string();
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    int status = -1;
    if (::posix_spawn(&pid, file.c_str(), &actions, nullptr, argv, envp) == 0) ::waitpid(pid, &status, 0);
    ::posix_spawn_file_actions_destroy(&actions);
    std::ifstream e(err);
    return std::pair{status, std::string((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>())};
  };
  for (const auto& [where, length] : cuts) {
    SCOPED_TRACE(where);
    ASSERT_LT(length, whole.size());
    const auto [status, said] = run(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_NE(said.find("besch\xC3\xA4" "digt"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_empty(base.path())) << "a folder stayed";
  }
  // One byte flipped where the loader does not look before the launcher
  // runs: told the same way.
  const std::pair<const char*, uint64_t> flips[] = {
      {"in the carried programs", carried.first + carried.second / 2},
      {"in the last carried library", carried.first + carried.second - 4096},
      {"in the archive's body", (stub.size() + whole.size()) / 2},
      {"in the trailer's unused bytes", whole.size() - 10},
      {"in the sum itself", whole.size() - 120 + 24},
      {"in the archive's last byte of data", whole.size() - 121},
  };
  for (const auto& [where, at] : flips) {
    SCOPED_TRACE(where);
    std::vector<uint8_t> flipped = whole;
    flipped[at] ^= 0x01;
    const auto [status, said] = run(flipped);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_NE(said.find("besch\xC3\xA4" "digt"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_empty(base.path())) << "a folder stayed";
  }
  // Whole, it unpacks and starts the installer, which tells no damage.
  const auto [status, said] = run(whole);
  EXPECT_EQ(said.find("besch\xC3\xA4" "digt"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::is_empty(base.path())) << "a folder stayed";
}
#endif

#ifdef KV_SETUP_STUB_PAUSED
// The new unpack folder moved away, and an empty folder of someone else's put
// in its place, between the folder's making and its opening (the launcher
// built for this test stops itself there): the launcher stops and says why,
// unpacks nothing, and removes neither folder, since neither is proven its own.
TEST(Launcher, AFolderMovedBeforeItIsOpenedIsLeftAlone) {
  installer_test::TempFolder base, logs;
  struct statvfs vfs {};
  if (::statvfs(base.path().c_str(), &vfs) == 0 && (vfs.f_flag & ST_NOEXEC)) GTEST_SKIP() << "no programs start here";
  LauncherEnvironment environment(base.path());
  char** envp = environment.get();
  const std::string err = (logs.path() / "stderr").string();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char missing[] = "/nonexistent/archive";
  char* argv[] = {const_cast<char*>(KV_SETUP_STUB_PAUSED), missing, nullptr};
  pid_t launcher = 0;
  ASSERT_EQ(::posix_spawn(&launcher, KV_SETUP_STUB_PAUSED, &actions, nullptr, argv, envp), 0);
  ::posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(::waitpid(launcher, &status, WUNTRACED), launcher);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the launcher ended before it made its folder";

  std::vector<std::filesystem::path> made;
  for (const auto& e : std::filesystem::directory_iterator(base.path()))
    if (e.path().filename().string().rfind("kvsetup-", 0) == 0) made.push_back(e.path());
  ASSERT_EQ(made.size(), 1u);
  const auto old = made[0], moved = base.path() / "moved";
  ASSERT_EQ(::rename(old.c_str(), moved.c_str()), 0);
  ASSERT_EQ(::mkdir(old.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(old.c_str(), 0755), 0);  // whatever the umask
  // Continued on every stop: a launcher that goes on elsewhere stops there again.
  do {
    ::kill(launcher, SIGCONT);
    ASSERT_EQ(::waitpid(launcher, &status, WUNTRACED), launcher);
  } while (WIFSTOPPED(status));

  EXPECT_TRUE(std::filesystem::is_directory(old)) << "the folder put in its old place was removed";
  EXPECT_TRUE(std::filesystem::is_directory(moved));
  EXPECT_TRUE(std::filesystem::is_empty(old) && std::filesystem::is_empty(moved)) << "unpacked into a moved folder";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  std::ifstream in(err);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find(old.string() + " it was moved or replaced"), std::string::npos) << said;
}
#endif

}  // namespace
