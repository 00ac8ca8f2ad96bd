#include "platform/webengine/testing/EngineDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/webengine/EngineView.h"
#include "platform/webengine/GlibPump.h"

// The engine's own libraries keep allocations until the process ends and
// are built without RTTI: the sanitizers' reports about them are left out
// (see the files named) in every program that shows pages in its tests.
extern "C" const char* __lsan_default_suppressions() { return KV_WEBENGINE_LSAN_SUPPRESSIONS; }
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1:suppressions=" KV_WEBENGINE_UBSAN_SUPP;
}

namespace webtest {

int StartDisplay(std::string* display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string fd = std::to_string(fds[1]);
  const pid_t pid = fork();
  if (pid == 0) {
    // Ends with this program, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  *display = ":" + number;
  return pid;
}

namespace {

struct Display {
  int pid = -1;
  bool ok = false;
  std::string why;
  ~Display() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

Display& TheDisplay() {
  static Display d;
  return d;
}

}  // namespace

bool EngineStarted() { return TheDisplay().ok; }

bool StartEngine(std::string* why) {
  Display& d = TheDisplay();
  static const bool started = [&d] {
    std::string display;
    d.pid = StartDisplay(&display);
    if (d.pid < 0) {
      d.why = "Xvfb could not be started";
      return false;
    }
    setenv("DISPLAY", display.c_str(), 1);
    d.ok = webengine::EngineView::Start(&d.why);
    if (d.ok) webengine::EngineView::SetUnresponsiveLimit(kUnresponsiveLimitMs);
    return d.ok;
  }();
  if (why) *why = d.why;
  return started;
}

void PrepareEngine() {
  if (StartEngine(nullptr)) webengine::RewatchGlibPump();
}

}  // namespace webtest
