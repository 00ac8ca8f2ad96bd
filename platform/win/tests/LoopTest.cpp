/*
 * Tests the message loop under the virtual clock, where time moves only when the loop waits or a
 * test advances or sleeps. They cover timer order and timing, window timers, WaitForWork and
 * PumpOnce with deadlines, wait sources on a pipe, nested modal loops driven by a
 * ScriptedResponder, quit handling, PeekMessage filters, the virtual local time, and destruction
 * order and cleanup. The last test checks that a static destroyed at exit can still reach the
 * window system.
 */
#include <fcntl.h>
#include <unistd.h>

#include "WinFixture.h"

namespace wintest {
namespace {

class LoopTest : public WinTest {};

struct Tick {
  UINT id;
  DWORD at;
  bool operator==(const Tick&) const = default;
};

// b is due at 20, 40 and 60 and a at 30 and 60; at 60 both are due and a, set first, runs first.
TEST_F(LoopTest, TimersFireInDueOrderAtExactVirtualTimes) {
  std::vector<Tick> ticks;
  auto rec = [&](HWND, UINT, UINT id, DWORD) { ticks.push_back(Tick{id, GetTickCount()}); };
  const UINT a = SetTimer(0, 0, 30, rec);
  const UINT b = SetTimer(0, 0, 20, rec);
  ASSERT_NE(a, b);
  // After 19 ms nothing is due yet, because the earliest timer is at 20.
  advance(19);
  EXPECT_TRUE(ticks.empty());
  advance(46);  // to 65 ms
  EXPECT_EQ(ticks, (std::vector<Tick>{{b, 20}, {a, 30}, {b, 40}, {a, 60}, {b, 60}}));
}

TEST_F(LoopTest, WindowTimersArriveAsMessagesAndDieWithTheWindow) {
  const HWND w = top(0, 0, 10, 10);
  // A window timer keeps its given id 7 and arrives as WM_TIMER with the id in wParam; 50 ms at 25
  // ms gives two.
  EXPECT_EQ(SetTimer(w, 7, 25, nullptr), 7u);
  advance(50);
  ASSERT_EQ(got(w, WM_TIMER).size(), 2u);
  EXPECT_EQ(got(w, WM_TIMER)[0].wParam, 7u);
  DestroyWindow(w);
  EXPECT_EQ(TimerCount(), 0u);
  // Setting a timer on a destroyed window fails with 0.
  EXPECT_EQ(SetTimer(w, 7, 25, nullptr), 0u);
}

// Both timers are due at 10 and a runs first, so it removes b before b ever runs; on its second
// tick, at 20, a removes itself.
TEST_F(LoopTest, KillTimerInsideAHandlerStopsItAndAnotherDueOne) {
  int aTicks = 0, bTicks = 0;
  UINT a = 0, b = 0;
  a = SetTimer(0, 0, 10, [&](HWND, UINT, UINT, DWORD) {
    ++aTicks;
    KillTimer(0, b);  // b is due at the same moment but has not run yet
    if (aTicks == 2) KillTimer(0, a);
  });
  b = SetTimer(0, 0, 10, [&](HWND, UINT, UINT, DWORD) { ++bTicks; });
  advance(100);
  EXPECT_EQ(aTicks, 2);
  EXPECT_EQ(bTicks, 0);
  EXPECT_EQ(TimerCount(), 0u);
  EXPECT_FALSE(KillTimer(0, a));
}

// Sleep moves the clock without pumping, so DoEvents finds the timer overdue, runs it once at 100
// rather than once per missed 5 ms, and the next tick comes 5 ms later.
TEST_F(LoopTest, LateTimerFiresOnceAndCountsItsNextIntervalFromThen) {
  std::vector<DWORD> at;
  SetTimer(0, 0, 5, [&](HWND, UINT, UINT, DWORD) { at.push_back(GetTickCount()); });
  Sleep(100);  // time passes without pumping
  EXPECT_TRUE(at.empty());
  DoEvents();
  EXPECT_EQ(at, (std::vector<DWORD>{100}));
  advance(5);
  EXPECT_EQ(at, (std::vector<DWORD>{100, 105}));
}

TEST_F(LoopTest, WaitForWorkMovesVirtualTimeOnlyToTheNextTimerOrDeadline) {
  // With nothing pending and no deadline the wait reports Starved and leaves the clock at 0.
  EXPECT_EQ(WaitForWork(), Wake::Starved);
  EXPECT_EQ(Now(), TimePoint{0});
  EXPECT_EQ(WaitForWork(TimePoint{std::chrono::milliseconds(15)}), Wake::Deadline);
  EXPECT_EQ(Now(), TimePoint{std::chrono::milliseconds(15)});

  bool fired = false;
  SetTimer(0, 0, 40, [&](HWND, UINT, UINT, DWORD) { fired = true; });
  // The timer set at 15 is due at 55; the earlier deadline at 20 wins first, and the next wait
  // moves to 55 without running the timer, which only DoEvents does.
  EXPECT_EQ(WaitForWork(TimePoint{std::chrono::milliseconds(20)}), Wake::Deadline);
  EXPECT_EQ(WaitForWork(), Wake::Work);
  EXPECT_EQ(GetTickCount(), 55u);
  EXPECT_FALSE(fired);
  DoEvents();
  EXPECT_TRUE(fired);

  PostMessage(0, WM_USER, 0, 0);
  EXPECT_EQ(WaitForWork(), Wake::Work);
  EXPECT_EQ(GetTickCount(), 55u) << "a queued message needs no waiting";
}

TEST_F(LoopTest, PollingLoopOnPumpOnceLetsTimersRun) {
  int ticks = 0;
  SetTimer(0, 0, 25, [&](HWND, UINT, UINT, DWORD) { ++ticks; });
  int passes = 0;
  // Each PumpOnce waits for and runs the next timer, giving ticks at 25, 50 and 75; the pass limit
  // keeps a failing test from looping forever.
  while (ticks < 3 && passes < 100) {
    PumpOnce();
    ++passes;
  }
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(GetTickCount(), 75u);
  KillTimer(0, 1);
  // With no timer left, the pump returns at the deadline.
  EXPECT_EQ(PumpOnce(TimePoint{std::chrono::milliseconds(80)}), Wake::Deadline);
}

TEST_F(LoopTest, WaitSourcesWakeTheLoopAndRunFromDoEvents) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string read;
  // The read end of the pipe is watched; the callback appends whatever it reads.
  const int id = AddWaitSource(fds[0], POLLIN, [&](int fd, short) {
    char buf[16];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) read.append(buf, static_cast<size_t>(n));
  });
  SetTimer(0, 0, 1000, [](HWND, UINT, UINT, DWORD) {});
  ASSERT_EQ(::write(fds[1], "abc", 3), 3);
  EXPECT_EQ(WaitForWork(), Wake::Work);
  // Data already waiting in the pipe makes WaitForWork return at once, before the clock reaches
  // the timer at 1000.
  EXPECT_EQ(Now(), TimePoint{0}) << "ready data wins over moving to the timer";
  DoEvents();
  EXPECT_EQ(read, "abc");

  SetFdGrace(Duration{0});
  // With a zero grace the pipe has nothing left to read, so the wait goes on to the timer at 1000.
  EXPECT_EQ(WaitForWork(), Wake::Work);  // nothing to read: on to the timer
  EXPECT_EQ(GetTickCount(), 1000u);
  RemoveWaitSource(id);
  ASSERT_EQ(::write(fds[1], "d", 1), 1);
  // After removal new data stays unread.
  DoEvents();
  EXPECT_EQ(read, "abc");
  close(fds[0]);
  close(fds[1]);
}

TEST_F(LoopTest, NestedModalLoopsEndInnerFirst) {
  const HWND outerWnd = top(0, 0, 50, 50);
  const HWND innerWnd = top(60, 0, 50, 50);
  std::vector<std::string> order;
  bool outerDone = false, innerDone = false;

  ScriptedResponder script;
  script.install();
  // When the outer window is shown, the script posts WM_USER to it; when the inner one is shown,
  // it sets a 50 ms timer that ends the inner loop.
  script
      .expectWindow(
          [&](HWND) {
            order.push_back("outer shown");
            PostMessage(outerWnd, WM_USER, 0, 0);
          },
          [&](HWND h) { return h == outerWnd; })
      .expectWindow(
          [&](HWND) {
            order.push_back("inner shown");
            SetTimer(0, 0, 50, [&](HWND, UINT, UINT id, DWORD) {
              KillTimer(0, id);
              innerDone = true;
            });
          },
          [&](HWND h) { return h == innerWnd; });

  SetWindowLong(outerWnd, GWL_WNDPROC, MakeWndProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                  if (m == WM_USER) {
                    // The outer loop is running, so the depth is 1 while the inner loop is started
                    // from inside it.
                    EXPECT_EQ(ModalLoopDepth(), 1);
                    const bool ended = RunModalLoop(innerWnd, [&] { return innerDone; });
                    order.push_back(ended ? "inner ended" : "inner abandoned");
                    outerDone = true;
                    return 0;
                  }
                  return DefWindowProc(h, m, w, l);
                }));

  EXPECT_TRUE(RunModalLoop(outerWnd, [&] { return outerDone; }));
  order.push_back("outer ended");
  EXPECT_EQ(order, (std::vector<std::string>{"outer shown", "inner shown", "inner ended", "outer ended"}));
  // The only time spent is the inner window's 50 ms timer.
  EXPECT_EQ(GetTickCount(), 50u);
  EXPECT_EQ(ModalLoopDepth(), 0);
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(LoopTest, UnexpectedModalWindowIsReportedAndItsLoopGivenUp) {
  std::vector<std::string> reports;
  SetUnexpectedModalHandler([&](const std::string& what) { reports.push_back(what); });
  const HWND dlg = CreateWindowEx(0, "Recorder", "Question", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0);
  // No responder expects this window, so the handler gets a report naming the window's title and
  // the loop gives up with false.
  EXPECT_FALSE(RunModalLoop(dlg, [] { return false; }));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("Question"), std::string::npos);

  // An expected window whose loop never ends (nothing left to wake it) is
  // reported too, instead of hanging.
  ScriptedResponder script;
  script.install();
  script.expectWindow([](HWND) {});
  EXPECT_FALSE(RunModalLoop(dlg, [] { return false; }));
  EXPECT_EQ(reports.size(), 2u);
}

TEST_F(LoopTest, QuitEndsLoopsWithItsCode) {
  PostMessage(0, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  // The quit request comes after WM_USER, so GetMessage first returns the user message and then 0.
  EXPECT_EQ(GetMessage(&m, 0, 0, 0), 1);
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_EQ(GetMessage(&m, 0, 0, 0), 0);
  // The quit request remains set: RunMessageLoop returns its code 3, and a modal loop ends at once
  // with false.
  EXPECT_EQ(RunMessageLoop(), 3);
  EXPECT_FALSE(RunModalLoop(0, [] { return false; }));
}

TEST_F(LoopTest, PeekMessageFiltersAndLeavesOthersQueued) {
  const HWND a = top(0, 0, 10, 10);
  const HWND b = top(20, 0, 10, 10);
  DoEvents();
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(b, WM_USER + 2, 0, 0);
  MSG m;
  // PM_NOREMOVE with b as the filter shows b's message and leaves it queued.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // A range filter on WM_USER + 2 removes b's message; a's message is then the only one left.
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  // Posting to a handle that is no window fails.
  EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));
}

TEST_F(LoopTest, VirtualLocalTimeFollowsTheClock) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  // The virtual clock starts at midnight on 1 January 2001, day of week 1.
  EXPECT_EQ(t, (SYSTEMTIME{2001, 1, 1, 1, 0, 0, 0, 0}));
  SYSTEMTIME set{2004, 2, 0, 29, 23, 59, 59, 900};
  ASSERT_TRUE(GetVirtualClock()->setLocalTime(set));
  Sleep(250);
  GetLocalTime(&t);
  // 23:59:59.900 on 29 February plus 250 ms gives 00:00:00.150 on 1 March.
  EXPECT_EQ(t, (SYSTEMTIME{2004, 3, 1, 1, 0, 0, 0, 150})) << "leap day rolls into March, a Monday";
  // 2003 has no 29 February, and hour 24 is out of range, so both are refused.
  EXPECT_FALSE(GetVirtualClock()->setLocalTime(SYSTEMTIME{2003, 2, 0, 29, 0, 0, 0, 0}));
  EXPECT_FALSE(GetVirtualClock()->setLocalTime(SYSTEMTIME{2003, 1, 0, 1, 24, 0, 0, 0}));
}

TEST_F(LoopTest, SystemTimeConversionsRoundTrip) {
  for (const SYSTEMTIME& t : {SYSTEMTIME{1601, 1, 1, 1, 0, 0, 0, 0}, SYSTEMTIME{1899, 12, 6, 30, 0, 0, 0, 0},
                              SYSTEMTIME{2000, 2, 2, 29, 12, 30, 15, 999}, SYSTEMTIME{2100, 3, 1, 1, 1, 2, 3, 4}}) {
    EXPECT_EQ(MsToSystemTime(SystemTimeToMs(t)), t) << t.wYear;
  }
  // One second after the start of 1601 is 1000 ms, so the start of 1601 counts as 0.
  EXPECT_EQ(SystemTimeToMs(SYSTEMTIME{1601, 1, 1, 1, 0, 0, 1, 0}), 1000);
}

TEST_F(LoopTest, DestructionOrderAndCleanUp) {
  const HWND owner = top(0, 0, 100, 100);
  const HWND parent = child(owner, 0, 0, 50, 50);
  const HWND kid = child(parent, 0, 0, 10, 10);
  const HWND owned = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, owner);
  SetProp(kid, "x", 1);
  SetTimer(kid, 1, 10, nullptr);
  SetCapture(kid);
  SetFocus(kid);
  log().clear();
  ASSERT_TRUE(DestroyWindow(owner));
  std::vector<std::pair<HWND, UINT>> seen;
  for (const auto& r : log())
    if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY) seen.emplace_back(r.hwnd, r.msg);
  // Owned windows go first and completely; then WM_DESTROY runs from the owner down through its
  // children, and WM_NCDESTROY from the innermost child back up.
  EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{owned, WM_DESTROY},
                                                      {owned, WM_NCDESTROY},
                                                      {owner, WM_DESTROY},
                                                      {parent, WM_DESTROY},
                                                      {kid, WM_DESTROY},
                                                      {kid, WM_NCDESTROY},
                                                      {parent, WM_NCDESTROY},
                                                      {owner, WM_NCDESTROY}}));
  for (HWND h : {owner, parent, kid, owned}) EXPECT_FALSE(IsWindow(h));
  // The destroyed windows' properties, timers, capture and focus are all cleared, and a second
  // destroy fails.
  EXPECT_EQ(GetProp(kid, "x"), 0u);
  EXPECT_EQ(TimerCount(), 0u);
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_FALSE(DestroyWindow(owner));
}

TEST_F(LoopTest, WindowMayDestroyItselfFromItsOwnProcedure) {
  const HWND w = top(0, 0, 10, 10);
  SetWindowLong(w, GWL_WNDPROC, MakeWndProc([](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                  if (m == WM_USER) {
                    DestroyWindow(h);
                    SetWindowText(h, "gone");  // harmless on a dead handle
                    return 5;
                  }
                  return DefWindowProc(h, m, wp, lp);
                }));
  PostMessage(w, WM_USER, 0, 0);
  // The second message is posted for a window that will already be gone when it is taken from the
  // queue; DoEvents has to get past it.
  PostMessage(w, WM_USER, 0, 0);
  DoEvents();
  EXPECT_FALSE(IsWindow(w));
}

// A lost display ends the program through exit(), which runs the destructors
// of statics: one made before the window system's state (a hidden form held
// by a library) still destroys its window and timers safely. The child runs
// alone (threadsafe style), so its timers start after the holder.
TEST(ExitTest, AWindowDestroyedByAStaticAtExitStillFindsTheWindowSystem) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct Holder {
          HWND window = 0;
          // Runs during exit; the test passes only if the process still ends with code 3, so
          // destroying the window here must neither crash nor abort.
          ~Holder() {
            if (window) DestroyWindow(window);
          }
        };
        WNDCLASS wc;
        wc.lpszClassName = "Hidden";
        RegisterClass(wc);
        const HWND window = CreateWindowEx(0, "Hidden", "", WS_POPUP, 0, 0, 10, 10, 0);
        static Holder holder;  // after the window table, before the timers
        holder.window = window;
        SetTimer(window, 1, 25);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace wintest
