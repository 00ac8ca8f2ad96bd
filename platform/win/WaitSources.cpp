/*
 * Keeps descriptors with poll event masks and callbacks, lists them for the loop's own wait, and
 * runs the callbacks of the ready ones through a zero-timeout poll. A source whose mask is 0 stays
 * registered but is left out of every list and poll.
 */
#include <poll.h>

#include <algorithm>
#include <vector>

#include "platform/win/MessageLoop.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

struct Source {
  int id = 0;
  int fd = -1;
  short events = 0;
  WaitCallback callback;
};

struct Sources {
  std::vector<Source> list;
  int nextId = 1;
  Duration grace = std::chrono::milliseconds(20);
};

Sources& WS() {
  static Sources& s = *new Sources;  // outlives the destructors run at exit
  return s;
}

}  // namespace

std::vector<pollfd> WaitSourceFds() {
  std::vector<pollfd> fds;
  for (const auto& s : WS().list)
    if (s.fd >= 0 && s.events) fds.push_back(pollfd{s.fd, s.events, 0});
  return fds;
}

bool HaveWaitSources() { return !WaitSourceFds().empty(); }

Duration FdGrace() { return WS().grace; }

bool PollWaitSources() {
  auto fds = WaitSourceFds();
  if (fds.empty()) return false;
  if (poll(fds.data(), fds.size(), 0) <= 0) return false;
  bool ran = false;
  for (const auto& p : fds) {
    if (!p.revents) continue;
    // Look the source up again: an earlier callback may have removed it.
    auto& list = WS().list;
    auto it = std::find_if(list.begin(), list.end(), [&](const Source& s) { return s.fd == p.fd && s.events; });
    if (it == list.end()) continue;
    // The callback is copied first, so a callback that removes its own source does not destroy the
    // function it is running in.
    WaitCallback cb = it->callback;
    if (cb) {
      cb(p.fd, p.revents);
      ran = true;
    }
  }
  return ran;
}

void ResetWaitSources() { WS() = Sources{}; }

}  // namespace detail

using namespace detail;

int AddWaitSource(int fd, short events, WaitCallback callback) {
  // Negative descriptors are refused with id 0; real ids count up from 1.
  if (fd < 0) return 0;
  Sources& s = WS();
  const int id = s.nextId++;
  s.list.push_back(Source{id, fd, events, std::move(callback)});
  return id;
}

void SetWaitSourceEvents(int id, short events) {
  for (auto& s : WS().list)
    if (s.id == id) s.events = events;
}

void RemoveWaitSource(int id) {
  auto& l = WS().list;
  l.erase(std::remove_if(l.begin(), l.end(), [&](const Source& s) { return s.id == id; }), l.end());
}

// Negative durations become 0.
void SetFdGrace(Duration realWait) { WS().grace = realWait.count() < 0 ? Duration{0} : realWait; }

}  // namespace win
