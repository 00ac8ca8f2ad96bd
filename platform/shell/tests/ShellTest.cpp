/*
 * Checks that arguments and entry values reach programs and desktop entries unchanged, that
 * children are collected and see the intended environment, and that waited programs end with the
 * right cause. Tests work inside a ScopedUserBase folder and poll for results in busy loops;
 * detached programs write to a temporary name and rename it, so the file's existence means its
 * content is complete.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/fs/Folders.h"
#include "platform/shell/Process.h"
#include "platform/shell/Shortcuts.h"

namespace {

TEST(DesktopExec, EveryArgumentArrivesAsItIs) {
  // Each pair is the arguments and the expected Exec value; e.g. "100%" needs no quotes but its %
  // is doubled, and "" becomes a quoted empty argument.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "/opt/kv/zimview"},
      {{"plain"}, "/opt/kv/zimview plain"},
      {{"a b"}, "/opt/kv/zimview \"a b\""},
      {{"100%"}, "/opt/kv/zimview 100%%"},
      {{"$HOME `x` \"q\" \\"}, "/opt/kv/zimview \"\\$HOME \\`x\\` \\\"q\\\" \\\\\""},
      {{""}, "/opt/kv/zimview \"\""},
  };
  for (const auto& [args, exec] : cases) EXPECT_EQ(winshell::DesktopExec("/opt/kv/zimview", args), exec);
  EXPECT_EQ(winshell::DesktopExec("/opt/K V/zimview", {}), "\"/opt/K V/zimview\"");
}

TEST(ShellLinks, EntriesAreOneLineValuesAndReplaceALinkInsteadOfFollowingIt) {
  winfs::ScopedUserBase base;
  const auto dir = base.path() / "links";
  std::filesystem::create_directories(dir);
  const auto victim = base.path() / "victim";
  std::ofstream(victim) << "keep";
  // The entry's name is a symbolic link to another file, so a write that followed it would
  // overwrite victim.
  std::filesystem::create_symlink(victim, dir / "a.desktop");

  winshell::ShellLink link;
  link.name = "Zwei\nZeilen";
  link.target = "/opt/kv/zimview";
  link.arguments = {"C:\\x y"};
  ASSERT_TRUE(winshell::SaveShellLink(link, dir / "a.desktop"));
  std::ifstream in(dir / "a.desktop");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Name=Zwei\\nZeilen\n"), std::string::npos) << text;
  // The C++ literal checks for "C:\\\\x y": ExecArgument doubles the backslash, then EntryValue
  // doubles both again.
  EXPECT_NE(text.find("Exec=/opt/kv/zimview \"C:\\\\\\\\x y\"\n"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "a.desktop"));
  std::ifstream v(victim);
  std::string kept;
  v >> kept;
  EXPECT_EQ(kept, "keep");
}

TEST(Processes, StartedWithAnArgumentVectorAndCollectedWhenEnded) {
  winfs::ScopedUserBase base;
  const auto out = base.path() / "out";
  // sh gets the text and the output file as $1 and $2, so the semicolon and rm reach printf only
  // as data and the file holds the text exactly.
  auto pid = winshell::StartProcess("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", "a b; rm -rf /", out.string()});
  ASSERT_TRUE(pid);
  std::optional<int> code;
  // Polls until the exit is seen; afterwards ProcessRunning must read false for the collected
  // process.
  while (!(code = winshell::ProcessExitCode(*pid))) {
  }
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(winshell::ProcessRunning(*pid));
  std::ifstream in(out);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "a b; rm -rf /");

  EXPECT_FALSE(winshell::StartProcess((base.path() / "missing").string(), {}));
  EXPECT_FALSE(winshell::ProcessRunning(1)) << "not ours";
}

// A variable set for this process alone reaches neither kind of child; the
// rest of the environment, one set later to another value included, does.
TEST(Processes, VariablesSetForThisProcessAloneAreLeftOutOfTheChildren) {
  winfs::ScopedUserBase base;
  // KV_CHANGED_LATER is set for this process only and then set again by setenv; the children see
  // "c", so the later setenv puts the name back into their environment.
  winshell::SetForThisProcessOnly("KV_HERE_ONLY", "a");
  winshell::SetForThisProcessOnly("KV_CHANGED_LATER", "b");
  ::setenv("KV_CHANGED_LATER", "c", 1);
  ::setenv("KV_KEPT", "d", 1);
  EXPECT_STREQ(std::getenv("KV_HERE_ONLY"), "a");
  const std::string script = "printf %s \"${KV_HERE_ONLY-none} ${KV_CHANGED_LATER-none} ${KV_KEPT-none}\" > \"$1\"";
  const auto spawned = base.path() / "spawned", detached = base.path() / "detached", waited = base.path() / "waited";
  // All three ways of starting a program, waited, started and detached, must write "none c d".
  ASSERT_EQ(winshell::RunAndWait("sh", {"-c", script, "sh", waited.string()}), 0);
  auto pid = winshell::StartProcess("/bin/sh", {"-c", script, "sh", spawned.string()});
  ASSERT_TRUE(pid);
  while (!winshell::ProcessExitCode(*pid)) {
  }
  ASSERT_TRUE(winshell::StartDetached("/bin/sh", {"-c", script + ".tmp && mv \"$1.tmp\" \"$1\"", "sh",
                                                  detached.string()}));
  while (!std::filesystem::exists(detached)) {
  }
  for (const auto& out : {spawned, detached, waited}) {
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "none c d") << out.filename();
  }
  for (const char* name : {"KV_HERE_ONLY", "KV_CHANGED_LATER", "KV_KEPT"}) ::unsetenv(name);
}

// A detached program runs with its arguments as they are and is nobody's
// child here: no ended process stays behind.
TEST(Process, DetachedProgramsLeaveNoEndedProcessBehind) {
  winfs::ScopedUserBase base;
  const auto out = base.path() / "out";
  ASSERT_TRUE(winshell::StartDetached("/bin/sh", {"-c", "printf %s \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh",
                                                  "a b; rm -rf /", out.string()}));
  while (!std::filesystem::exists(out)) {
  }
  std::ifstream in(out);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "a b; rm -rf /");
  errno = 0;
  // waitpid on -1 failing with ECHILD means no child of any kind remains, ended or running.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child of ours is left";
  EXPECT_EQ(errno, ECHILD);

  EXPECT_FALSE(winshell::StartDetached((base.path() / "missing").string(), {}));
  const auto plain = base.path() / "plain";
  std::ofstream(plain) << "#!/bin/sh\n";
  // A file without the execute bit must already fail here, not only in the detached program later.
  EXPECT_FALSE(winshell::StartDetached(plain.string(), {})) << "not executable";
}

// A program waited for is ended with its group at the limit or when the
// caller's question says so, and the cause is told.
TEST(Processes, AWaitedProgramIsEndedAtItsLimitOrOnRequest) {
  int error = 0;
  // A zero limit ends the program on the first check; the long sleep shows the limit was what
  // ended it.
  EXPECT_FALSE(winshell::RunAndWait("sleep", {"1000"}, &error, {std::chrono::milliseconds(0), {}}));
  EXPECT_EQ(error, ETIMEDOUT);
  int asked = 0;
  // keepWaiting answers true once, then false on its second call, so the program is ended after
  // exactly two questions.
  EXPECT_FALSE(winshell::RunAndWait("sleep", {"1000"}, &error, {std::chrono::milliseconds::max(), [&] {
                                      return ++asked < 2;
                                    }}));
  EXPECT_EQ(error, ECANCELED);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(winshell::RunAndWait("sh", {"-c", "exit 3"}, &error, {std::chrono::milliseconds(60000), [] {
                                   return true;
                                 }}),
            3);
  EXPECT_EQ(error, 0);
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child of ours is left";
}

}  // namespace
