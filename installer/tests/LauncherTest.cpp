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
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "installer/tests/TempFolder.h"

namespace {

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
  std::vector<std::string> env{"TMPDIR=" + base.path().string(), "HOME=" + base.path().string(),
                               "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(KV_SETUP_STUB), nullptr};
  pid_t launcher = 0;
  ASSERT_EQ(::posix_spawn(&launcher, KV_SETUP_STUB, nullptr, nullptr, argv, envp.data()), 0);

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

#ifdef KV_SETUP_STUB_PAUSED
// The new unpack folder moved away, and an empty folder of someone else's put
// in its place, between the folder's making and its opening (the launcher
// built for this test stops itself there): the launcher stops and says why,
// unpacks nothing, and removes neither folder, since neither is proven its own.
TEST(Launcher, AFolderMovedBeforeItIsOpenedIsLeftAlone) {
  installer_test::TempFolder base, logs;
  struct statvfs vfs {};
  if (::statvfs(base.path().c_str(), &vfs) == 0 && (vfs.f_flag & ST_NOEXEC)) GTEST_SKIP() << "no programs start here";
  std::vector<std::string> env{"TMPDIR=" + base.path().string(), "HOME=" + base.path().string(),
                               "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string err = (logs.path() / "stderr").string();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>(KV_SETUP_STUB_PAUSED), nullptr};
  pid_t launcher = 0;
  ASSERT_EQ(::posix_spawn(&launcher, KV_SETUP_STUB_PAUSED, &actions, nullptr, argv, envp.data()), 0);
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
