/*
 * Turns end signals into a quit of the message loop through a self-pipe: the handler keeps the
 * first signal's number and writes one byte, and a wait source on the read end drains the pipe and
 * posts a quit. SA_RESETHAND restores the default action after one delivery, so a second signal of
 * that kind ends the process.
 */
#include "platform/shell/Termination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/win/MessageLoop.h"

namespace shellapi {

namespace {

int wakeWrite = -1;  // the pipe's end the handler writes to
volatile sig_atomic_t endSignal = 0;

// Runs once: SA_RESETHAND gives the next SIGTERM its default action.
void OnTerminate(int sig) {
  const int saved = errno;
  if (!endSignal) endSignal = sig;
  const char byte = 1;
  if (wakeWrite >= 0) (void)!::write(wakeWrite, &byte, 1);
  errno = saved;
}

}  // namespace

namespace {
bool QuitOn(std::initializer_list<int> signals) {
  static int wakeRead = -1;
  static int source = 0;
  if (wakeRead < 0) {
    int fds[2];
    // Non-blocking ends keep the handler's write from blocking and let the drain loop stop once
    // the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  if (source) win::RemoveWaitSource(source);
  source = win::AddWaitSource(wakeRead, POLLIN, [](int fd, short) {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    win::PostQuitMessage(0);
  });
  struct sigaction action {};
  action.sa_handler = &OnTerminate;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  bool ok = source > 0;
  for (int sig : signals) ok = sigaction(sig, &action, nullptr) == 0 && ok;
  return ok;
}
}  // namespace

bool QuitOnTermination() { return QuitOn({SIGTERM}); }
bool QuitOnEndSignals() { return QuitOn({SIGTERM, SIGINT, SIGHUP}); }
int EndSignal() { return endSignal; }

}  // namespace shellapi
