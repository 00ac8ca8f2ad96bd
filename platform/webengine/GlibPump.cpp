#include "platform/webengine/GlibPump.h"

// Before GLib, whose TRUE and FALSE are macros.
#include "platform/win/MessageLoop.h"

#include <glib.h>

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <poll.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <vector>


namespace webengine {

namespace {

struct Pump {
  GMainContext* context = nullptr;
  int epoll = -1;
  int timer = -1;
  int source = 0;
  std::vector<GPollFD> fds;  // as the last query gave them
  gint priority = 0;         // and the priority it was made for
  std::vector<int> watched;  // descriptors in the epoll set (besides the timer)
  bool running = false;      // re-entry guard
  std::deque<std::function<void()>> deferred;
};

Pump& P() {
  static Pump p;
  return p;
}

void Arm(int timeoutMs) {
  itimerspec spec{};
  if (timeoutMs >= 0) {
    // Zero disarms a timerfd: "now" is one nanosecond.
    spec.it_value.tv_sec = timeoutMs / 1000;
    spec.it_value.tv_nsec = timeoutMs % 1000 * 1000000L;
    if (timeoutMs == 0) spec.it_value.tv_nsec = 1;
  }
  timerfd_settime(P().timer, 0, &spec, nullptr);
}

// Asks GLib what to wait on next and mirrors it in the epoll set.
void Prepare() {
  Pump& p = P();
  const bool ready = g_main_context_prepare(p.context, &p.priority);
  gint timeout = -1;
  int n = static_cast<int>(p.fds.size());
  for (;;) {
    const int need = g_main_context_query(p.context, p.priority, &timeout, p.fds.data(), n);
    if (need <= n) {
      p.fds.resize(need);
      break;
    }
    n = need;
    p.fds.resize(n);
  }
  for (int fd : p.watched) epoll_ctl(p.epoll, EPOLL_CTL_DEL, fd, nullptr);
  p.watched.clear();
  for (const GPollFD& f : p.fds) {
    epoll_event ev{};
    ev.events = f.events;  // GIOCondition shares poll()'s bits
    ev.data.fd = f.fd;
    if (epoll_ctl(p.epoll, EPOLL_CTL_ADD, f.fd, &ev) == 0) p.watched.push_back(f.fd);
  }
  Arm(ready ? 0 : timeout);
}

}  // namespace

void RunGlibOnce() {
  Pump& p = P();
  if (!p.context || p.running) return;
  p.running = true;
  uint64_t expirations = 0;
  [[maybe_unused]] const ssize_t r = read(p.timer, &expirations, sizeof expirations);
  // The descriptors of the last query, with what is ready on them now.
  std::vector<pollfd> ready(p.fds.size());
  for (size_t i = 0; i < p.fds.size(); ++i) ready[i] = pollfd{p.fds[i].fd, static_cast<short>(p.fds[i].events), 0};
  if (!ready.empty()) poll(ready.data(), ready.size(), 0);
  for (size_t i = 0; i < p.fds.size(); ++i) p.fds[i].revents = static_cast<gushort>(ready[i].revents);
  if (g_main_context_check(p.context, p.priority, p.fds.data(), static_cast<gint>(p.fds.size())))
    g_main_context_dispatch(p.context);
  Prepare();
  p.running = false;
  // Outside GLib's dispatch now: handlers may pump the loop, GLib with it.
  while (!p.deferred.empty()) {
    auto call = std::move(p.deferred.front());
    p.deferred.pop_front();
    call();
  }
}

void Defer(std::function<void()> call) { P().deferred.push_back(std::move(call)); }

bool AttachGlibPump() {
  Pump& p = P();
  if (p.context) return true;
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) return false;
  p.epoll = epoll_create1(EPOLL_CLOEXEC);
  p.timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (p.epoll < 0 || p.timer < 0) {
    if (p.epoll >= 0) close(p.epoll);
    if (p.timer >= 0) close(p.timer);
    p = Pump{};
    g_main_context_release(context);
    return false;
  }
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = p.timer;
  epoll_ctl(p.epoll, EPOLL_CTL_ADD, p.timer, &ev);
  p.context = context;
  p.source = win::AddWaitSource(p.epoll, POLLIN, [](int, short) { RunGlibOnce(); });
  Prepare();
  return true;
}

void RewatchGlibPump() {
  Pump& p = P();
  if (p.context) p.source = win::AddWaitSource(p.epoll, POLLIN, [](int, short) { RunGlibOnce(); });
}

void DetachGlibPump() {
  Pump& p = P();
  if (!p.context) return;
  win::RemoveWaitSource(p.source);
  close(p.epoll);
  close(p.timer);
  g_main_context_release(p.context);
  p = Pump{};
}

}  // namespace webengine
