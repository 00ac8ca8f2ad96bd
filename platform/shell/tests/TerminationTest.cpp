#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/shell/Termination.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/WindowSystem.h"

namespace {

// The first SIGTERM is a quit request that the loop sees on its next pass,
// wherever it is nested; the second ends the process. Run in a child, so the
// test's own process keeps its signal handling.
TEST(Termination, TheFirstSigtermQuitsTheLoopsTheSecondEndsTheProcess) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    win::ResetWindowSystem(true);
    if (!shellapi::QuitOnTermination()) _exit(10);
    raise(SIGTERM);
    bool ended = false;
    // A modal loop that nothing else would end, as a dialog or a transfer waits.
    ended = !win::RunModalLoop(0, [] { return false; }) && win::QuitRequested();
    if (!ended) _exit(11);
    raise(SIGTERM);
    _exit(12);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
