/*
 * Keeps every timer in one vector keyed by window and id, and turns due ones into WM_TIMER
 * messages or callback calls. The loop either takes one due timer at a time through TakeDueTimer
 * and hands it to DispatchTimer, or fires all due ones in a pass through FireDueTimers. Both order
 * timers by due time, then by the sequence number each SetTimer call hands out. Timers of window 0
 * draw their ids from a separate counter, and DestroyWindow clears a window's timers through
 * KillWindowTimers.
 */
#include <algorithm>
#include <vector>

#include "platform/win/Timers.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

struct Timer {
  HWND hwnd = 0;
  UINT id = 0;
  Duration interval{1000};
  TimePoint due{0};
  TIMERPROC proc;
  uint64_t seq = 0;  // creation order breaks ties between equal due times
};

struct TimerState {
  std::vector<Timer> timers;
  uint64_t seq = 0;
  UINT nextThreadId = 1;
};

TimerState& TS() {
  static TimerState& s = *new TimerState;  // outlives the destructors run at exit
  return s;
}

// The pointer stays valid only until the next SetTimer or KillTimer, which may reallocate or shift
// the vector.
Timer* FindTimer(HWND hwnd, UINT id) {
  for (auto& t : TS().timers)
    if (t.hwnd == hwnd && t.id == id) return &t;
  return nullptr;
}

bool Earlier(const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; }

// The earliest due timer that passes the window filter.
Timer* EarliestDue(HWND filter) {
  const TimePoint now = Now();
  Timer* best = nullptr;
  for (auto& t : TS().timers) {
    if (t.due > now) continue;
    // A filter matches its own window and that window's descendants; filter 0 matches every due
    // timer, window-0 timers included.
    if (filter && t.hwnd != filter && !IsChild(filter, t.hwnd)) continue;
    if (!best || Earlier(t, *best)) best = &t;
  }
  return best;
}

}  // namespace

bool TimerDue() { return EarliestDue(0) != nullptr; }

bool TakeDueTimer(MSG* out, HWND filter, bool remove) {
  Timer* t = EarliestDue(filter);
  if (!t) return false;
  MSG m;
  m.hwnd = t->hwnd;
  m.message = WM_TIMER;
  m.wParam = t->id;
  m.time = GetTickCount();
  GetCursorPos(&m.pt);
  // Rescheduling when taken means a timer fires once however far behind it is.
  if (remove) t->due = Now() + t->interval;
  // out may be null when the caller only asks whether a timer is due.
  if (out) *out = m;
  return true;
}

bool DispatchTimer(const MSG& m) {
  Timer* t = FindTimer(m.hwnd, static_cast<UINT>(m.wParam));
  if (!t || !t->proc) return false;
  TIMERPROC proc = t->proc;  // the handler may kill or replace its own timer
  proc(m.hwnd, WM_TIMER, static_cast<UINT>(m.wParam), GetTickCount());
  return true;
}

int FireDueTimers() {
  const TimePoint now = Now();
  std::vector<std::pair<HWND, UINT>> due;
  {
    // Only the (window, id) keys survive the snapshot, because handlers can add or erase timers
    // and so move the vector.
    std::vector<Timer> copy;
    for (const auto& t : TS().timers)
      if (t.due <= now) copy.push_back(t);
    std::sort(copy.begin(), copy.end(), Earlier);
    for (const auto& t : copy) due.emplace_back(t.hwnd, t.id);
  }
  int ran = 0;
  for (auto [hwnd, id] : due) {
    Timer* t = FindTimer(hwnd, id);
    if (!t || t->due > now) continue;  // killed or replaced by an earlier handler
    MSG m;
    m.hwnd = hwnd;
    m.message = WM_TIMER;
    m.wParam = id;
    m.time = GetTickCount();
    // Rescheduled before dispatch, so a SetTimer made by the handler for this same timer keeps its
    // own due time.
    t->due = Now() + t->interval;
    DispatchMessage(&m);
    ++ran;
  }
  return ran;
}

void KillWindowTimers(HWND hwnd) {
  auto& v = TS().timers;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), v.end());
}

void ResetTimers() { TS() = TimerState{}; }

}  // namespace detail

using namespace detail;

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
  if (hwnd && !Find(hwnd)) return 0;
  TimerState& s = TS();
  // With window 0, an id already in use replaces that timer; id 0 or an unused id draws a fresh
  // one, and a wrapped counter skips 0 and live ids.
  if (!hwnd && (id == 0 || !FindTimer(0, id))) {
    do {
      id = s.nextThreadId++;
      if (s.nextThreadId == 0) s.nextThreadId = 1;
    } while (id == 0 || FindTimer(0, id));
  }
  const Duration interval = std::chrono::milliseconds(std::max<UINT>(elapseMs, 1));
  Timer* t = FindTimer(hwnd, id);
  if (!t) {
    s.timers.push_back(Timer{});
    t = &s.timers.back();
    t->hwnd = hwnd;
    t->id = id;
  }
  t->interval = interval;
  t->due = Now() + interval;
  t->proc = std::move(proc);
  // A replaced timer also gets a new sequence number, so it sorts after older timers with the same
  // due time.
  t->seq = ++s.seq;
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto& v = TS().timers;
  auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == v.end()) return FALSE;
  v.erase(it);
  return TRUE;
}

// Uses due time alone and may return a time already past when a timer is overdue.
std::optional<TimePoint> NextTimerDue() {
  std::optional<TimePoint> best;
  for (const auto& t : TS().timers)
    if (!best || t.due < *best) best = t.due;
  return best;
}

size_t TimerCount() { return TS().timers.size(); }

}  // namespace win
