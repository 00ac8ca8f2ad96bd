// A private Xvfb (1280 x 1024 unless told another screen size) on a free
// display number (-displayfd), ended with the object. It does not reset
// when its last client leaves (-noreset): a desktop's server never does (its
// window manager stays connected), and a reset takes 100-200 ms, which the
// next program's connection would wait for.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

struct Xvfb {
  pid_t pid = -1;
  std::string display;
  std::string screen = "1280x1024x24";
  bool Start() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buf[32] = {};
    ssize_t n = 0, got = 0;
    while (got < ssize_t(sizeof buf - 1) && (n = ::read(fds[0], buf + got, sizeof buf - 1 - got)) > 0) {
      got += n;
      if (buf[got - 1] == '\n') break;
    }
    ::close(fds[0]);
    if (got <= 0) return false;
    display = ":" + std::to_string(std::atoi(buf));
    return true;
  }
  // KV_BENCH_DISPLAY when set, else this server started; empty (and a
  // message on stderr) when there is none.
  std::string Use() {
    if (const char* d = std::getenv("KV_BENCH_DISPLAY"); d && *d) return d;
    if (Start()) return display;
    std::fprintf(stderr, "no Xvfb\n");
    return {};
  }
  // Use(), and this process's own windows go there too (not to a Wayland
  // display, not headless).
  std::string UseHere() {
    const std::string d = Use();
    if (d.empty()) return d;
    ::setenv("DISPLAY", d.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("KV_TEST");
    return d;
  }
  ~Xvfb() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace bench
