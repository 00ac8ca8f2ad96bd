#include "platform/shell/Termination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/MessageLoop.h"

namespace shellapi {

namespace {

int wakeWrite = -1;  // the pipe's end the handler writes to

// Runs once: SA_RESETHAND gives the next SIGTERM its default action.
void OnTerminate(int) {
  const int saved = errno;
  const char byte = 1;
  if (wakeWrite >= 0) (void)!::write(wakeWrite, &byte, 1);
  errno = saved;
}

}  // namespace

bool QuitOnTermination() {
  static int wakeRead = -1;
  static int source = 0;
  if (wakeRead < 0) {
    int fds[2];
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
  return source > 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

}  // namespace shellapi
