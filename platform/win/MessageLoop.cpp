/*
 * Runs the single message loop over four kinds of work: the queue of posted messages and input,
 * paints built from window state in PaintOrder, due timers and polled wait descriptors. DoEvents
 * is one full pass (input poll, wait sources, queue drain, paints, timers, a second drain,
 * present). RunMessageLoop, RunModalLoop, PumpOnce and AdvanceTime alternate it with WaitForWork,
 * which blocks on a real clock or moves a virtual clock until something is due. LoopState holds
 * the quit request, the modal nesting depth and an abandon generation through which nested modal
 * loops learn they were given up.
 */
#include <poll.h>

#include <algorithm>
#include <climits>

#include "platform/win/Display.h"
#include "platform/win/InputPump.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Modal.h"
#include "platform/win/Timers.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace detail {

namespace {

struct LoopState {
  bool quit = false;
  int exitCode = 0;
  int modalDepth = 0;
  // Each modal loop records this at its start; any increment makes every loop running then return
  // false, while loops started afterwards run normally.
  uint64_t abandonGeneration = 0;
};

LoopState& L() {
  static LoopState& s = *new LoopState;  // outlives the destructors run at exit
  return s;
}

// A runaway modal loop in a scripted run (nothing answers it, but timers keep
// virtual time moving) is given up after this much virtual time.
constexpr Duration kScriptedModalLimit = std::chrono::hours(1);
// Safety valve against a queue that refills itself forever inside one pass.
constexpr int kMaxMessagesPerPass = 100000;

// A 0..0 range means no filter, as in the queue.
bool InRange(UINT msg, UINT minMsg, UINT maxMsg) {
  return (minMsg == 0 && maxMsg == 0) || (msg >= minMsg && msg <= maxMsg);
}

bool Passes(HWND h, HWND filter) { return !filter || h == filter || IsChild(filter, h); }

// frameDirty is cleared before WM_NCPAINT is sent, so a handler that marks the frame dirty again
// leaves it dirty.
void PaintFrameNow(HWND h) {
  if (WndObject* w = Find(h)) w->frameDirty = false;
  SendMessage(h, WM_NCPAINT, 1, 0);
}

// Windows whose frame alone is stale are painted in place during the search and never returned.
// The WM_PAINT is built here rather than taken from a queue, so it is the same whether or not the
// caller removes messages.
bool TakePaint(MSG* out, HWND filter) {
  for (HWND h : PaintOrder()) {
    WndObject* w = Find(h);
    if (!w || !NeedsPaint(*w) || !VisibleChain(h) || !Passes(h, filter)) continue;
    if (!w->hasUpdate) {  // only the frame is stale
      PaintFrameNow(h);
      continue;
    }
    MSG m;
    m.hwnd = h;
    m.message = WM_PAINT;
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    if (out) *out = m;
    return true;
  }
  return false;
}

// Unlike TakePaint this ignores any window filter.
bool AnyPaintPending() {
  for (HWND h : PaintOrder())
    if (WndObject* w = Find(h); w && NeedsPaint(*w) && VisibleChain(h)) return true;
  return false;
}

// Ready wait descriptors are not part of this check; WaitForWork looks at them separately.
bool HaveWork() { return !QueueEmpty() || TimerDue() || AnyPaintPending(); }

bool DrainQueue() {
  bool ran = false;
  MSG m;
  for (int i = 0; i < kMaxMessagesPerPass && TakeQueued(&m, 0, 0, 0, true); ++i) {
    ran = true;
    // WM_QUIT is removed without being dispatched; the quit flag that PostQuitMessage set keeps
    // the loops informed.
    if (m.message == WM_QUIT) continue;  // the request stays set for the loops
    DispatchMessage(&m);
  }
  return ran;
}

// WM_PAINT is sent directly to each pending visible window in PaintOrder instead of being queued.
bool PaintPass() {
  bool ran = false;
  for (HWND h : PaintOrder()) {
    WndObject* w = Find(h);
    if (!w || !NeedsPaint(*w) || !VisibleChain(h)) continue;
    ran = true;
    if (w->frameDirty && !w->hasUpdate) {
      PaintFrameNow(h);
      continue;
    }
    SendMessage(h, WM_PAINT, 0, 0);
  }
  return ran;
}

// Rounds up so a short positive wait never becomes a zero-timeout poll, and clamps to INT_MAX: a
// count of 1500 gives 2, a count of 0 or less gives 0.
int PollTimeoutMs(Duration d) {
  if (d.count() <= 0) return 0;
  const auto ms = (d.count() + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

void ResetLoop() { L() = LoopState{}; }

// A DoEvents pass without either queue drain. GetDisplay is called again before presenting instead
// of reusing d, because window code runs in between.
bool IdlePass() {
  Display* d = GetDisplay();
  if (d) d->pollInput();
  bool ran = PollWaitSources();
  ran |= PaintPass();
  ran |= FireDueTimers() > 0;
  if ((d = GetDisplay())) d->present();
  return ran;
}

}  // namespace detail

using namespace detail;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto keep = Ref(hwnd);  // the window may be destroyed while its procedure runs
  if (!keep) return 0;
  return CallProc(keep->proc, hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // hwnd 0 is accepted as a message with no window; DispatchMessage drops it unless it is a timer
  // message.
  if (hwnd && !Find(hwnd)) return FALSE;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  GetCursorPos(&m.pt);
  return QueuePosted(m) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  // The flag is set before WM_QUIT is queued, so loops that only test QuitRequested stop even if
  // nobody takes the message.
  L().quit = true;
  L().exitCode = exitCode;
  MSG m;
  m.message = WM_QUIT;
  m.wParam = static_cast<WPARAM>(exitCode);
  m.time = GetTickCount();
  QueuePosted(m);
}

bool QuitRequested() { return L().quit; }
int QuitExitCode() { return L().exitCode; }

BOOL PeekMessage(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  if (Display* d = GetDisplay()) d->pollInput();
  if (TakeQueued(out, hwnd, filterMin, filterMax, remove)) return TRUE;
  // Paint comes only when nothing queued passes the filter, and timers only when no paint is
  // pending.
  if (InRange(WM_PAINT, filterMin, filterMax) && TakePaint(out, hwnd)) return TRUE;
  if (InRange(WM_TIMER, filterMin, filterMax) && TakeDueTimer(out, hwnd, remove)) return TRUE;
  return FALSE;
}

int GetMessage(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG m;
  for (;;) {
    // Wait sources are polled on every turn, so their callbacks run while GetMessage waits.
    PollWaitSources();
    if (PeekMessage(&m, hwnd, filterMin, filterMax, PM_REMOVE)) {
      if (out) *out = m;
      return m.message == WM_QUIT ? 0 : 1;
    }
    if (WaitForWork() == Wake::Starved) return -1;
  }
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback is run by DispatchTimer; any other message is delivered only to a
  // window that still exists.
  if (msg->message == WM_TIMER && DispatchTimer(*msg)) return 0;
  if (!msg->hwnd || !Find(msg->hwnd)) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool PumpInput() {
  if (Display* d = GetDisplay()) d->pollInput();
  bool ran = PollWaitSources();
  ran |= DrainQueue();
  ran |= FireDueTimers() > 0;
  ran |= DrainQueue();
  return ran;
}

// Paints follow the first drain so windows invalidated by queued messages are painted in the same
// pass; the second drain runs what timers posted.
bool DoEvents() {
  Display* d = GetDisplay();
  if (d) d->pollInput();
  bool ran = PollWaitSources();
  ran |= DrainQueue();
  ran |= PaintPass();
  ran |= FireDueTimers() > 0;
  ran |= DrainQueue();
  if ((d = GetDisplay())) d->present();
  return ran;
}

Wake WaitForWork(TimePoint deadline) {
  if (HaveWork()) return Wake::Work;
  Clock& clock = GetClock();
  const auto next = NextTimerDue();
  // Wakes at the earlier of the deadline and the next timer; timerFirst says whether reaching that
  // point means a timer is due.
  const TimePoint target = std::min(deadline, next.value_or(kForever));
  const bool timerFirst = next && *next <= deadline;
  auto fds = WaitSourceFds();

  // Virtual time never sleeps: input is polled once, descriptors get a short real grace wait, then
  // the clock jumps. For example, with a deadline at 5 s and a timer at 2 s the clock moves to 2 s
  // and Work is returned.
  if (clock.isVirtual()) {
    if (Display* d = GetDisplay()) {
      d->pollInput();
      if (!QueueEmpty()) return Wake::Work;
    }
    if (!fds.empty() && poll(fds.data(), fds.size(), PollTimeoutMs(FdGrace())) > 0) return Wake::Work;
    // No timer and no deadline leaves nothing that could move virtual time.
    if (target == kForever) return Wake::Starved;
    GetVirtualClock()->advanceTo(target);
    return timerFirst ? Wake::Work : Wake::Deadline;
  }

  const TimePoint now = clock.now();
  if (target <= now) return timerFirst ? Wake::Work : Wake::Deadline;
  Display* d = GetDisplay();
  // Without a display, descriptors, timer or deadline nothing could ever wake the wait.
  if (!d && fds.empty() && target == kForever) return Wake::Starved;
  // Waits with no end are capped at an hour, after which the caller loops and waits again.
  const Duration timeout = target == kForever ? Duration(std::chrono::hours(1)) : target - now;
  if (d) {
    d->waitInput(timeout, fds);
    d->pollInput();
  } else if (!fds.empty()) {
    poll(fds.data(), fds.size(), PollTimeoutMs(timeout));
  } else {
    clock.sleepFor(timeout);
  }
  if (HaveWork()) return Wake::Work;
  // Ready descriptors count as work even though HaveWork does not see them.
  for (const auto& p : fds)
    if (p.revents) return Wake::Work;
  // Any other early wakeup before the deadline is reported as Work, and callers just pump and wait
  // again.
  return clock.now() >= deadline ? Wake::Deadline : Wake::Work;
}

Wake PumpOnce(TimePoint deadline) {
  if (DoEvents()) return Wake::Work;
  return WaitForWork(deadline);
}

int RunMessageLoop() {
  while (!QuitRequested()) {
    if (DoEvents()) continue;
    // Tested again so a quit requested during the pass does not start a wait.
    if (QuitRequested()) break;
    if (WaitForWork() == Wake::Starved) break;
  }
  return QuitExitCode();
}

bool RunModalLoop(HWND hwnd, const std::function<bool()>& done) {
  LoopState& s = L();
  const uint64_t generation = s.abandonGeneration;
  const bool scripted = ModalAnswersScripted();
  // Scoped so ModalLoopDepth is restored on every return path.
  struct Depth {
    Depth() { ++L().modalDepth; }
    ~Depth() { --L().modalDepth; }
  } depth;

  // In scripted runs the responder must accept the window before any pumping; if it declines, the
  // loop returns false at once.
  if (scripted && hwnd) {
    ModalResponder* r = GetModalResponder();
    if (!r || !r->onModalWindow(hwnd)) {
      ReportUnexpectedModal("modal window " + DescribeWindow(hwnd));
      return false;
    }
  }
  const TimePoint started = Now();
  for (;;) {
    if (done && done()) return true;
    // done, quit and abandonment are checked both before and after each pass, so a change made
    // inside DoEvents ends the loop before it blocks.
    if (s.quit || s.abandonGeneration != generation) return false;
    if (DoEvents()) continue;
    if (done && done()) return true;
    if (s.quit || s.abandonGeneration != generation) return false;
    const Wake w = WaitForWork();
    // The limit is measured with Now(), which is virtual time on a virtual clock.
    if (scripted && (w == Wake::Starved || Now() - started > kScriptedModalLimit)) {
      ReportUnexpectedModal("modal loop for " + DescribeWindow(hwnd) + " never ends");
      return false;
    }
    if (w == Wake::Starved) return false;
  }
}

int ModalLoopDepth() { return L().modalDepth; }

void AbandonModalLoops() { ++L().abandonGeneration; }

// On a virtual clock time steps through each timer due up to the target, pumping at each one, so
// repeating timers fire once per period: advancing 1000 with a 300 period stops at 300, 600 and
// 900, then at 1000.
void AdvanceTime(Duration d) {
  if (VirtualClock* vc = GetVirtualClock()) {
    const TimePoint target = vc->now() + d;
    for (;;) {
      DoEvents();
      const auto next = NextTimerDue();
      if (next && *next <= target) {
        vc->advanceTo(*next);
        continue;
      }
      break;
    }
    vc->advanceTo(target);
    DoEvents();
    return;
  }
  // On the real clock this pumps and waits until the deadline, stopping early on a quit or when
  // starved.
  const TimePoint deadline = Now() + d;
  while (Now() < deadline && !QuitRequested()) {
    if (!DoEvents() && WaitForWork(deadline) == Wake::Starved) break;
  }
  DoEvents();
}

}  // namespace win
