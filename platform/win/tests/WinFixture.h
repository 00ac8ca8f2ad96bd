// Shared fixture: a fresh window system on a virtual clock for every test,
// a class whose procedure records what it receives, and helpers to create
// windows and deliver input at client coordinates.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/WindowSystem.h"

namespace wintest {

using namespace win;

// One message as a recording procedure saw it. Entries are kept in log() in arrival order.
struct Received {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Every test starts and ends with a reset window system, so windows and classes do not carry over
// between tests.
class WinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem(true);
    // Any modal UI that no script handles becomes a test failure. A test may install its own
    // handler instead.
    SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    log().clear();
    WNDCLASS wc;
    wc.lpszClassName = "Recorder";
    // "Recorder" turns double clicks into double-click messages. "RecorderNoDbl" has the same
    // procedure without CS_DBLCLKS.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      log().push_back(Received{h, m, w, l});
      return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
    WNDCLASS plain = wc;
    plain.lpszClassName = "RecorderNoDbl";
    plain.style = 0;
    RegisterClass(plain);
  }
  void TearDown() override { ResetWindowSystem(true); }

  // One static log shared by every recording procedure. SetUp clears it, and tests clear it to
  // ignore messages from window creation.
  static std::vector<Received>& log() {
    static std::vector<Received> l;
    return l;
  }

  // Messages of one kind that a window received, in order.
  static std::vector<Received> got(HWND h, UINT msg) {
    std::vector<Received> out;
    for (const auto& r : log())
      if (r.hwnd == h && r.msg == msg) out.push_back(r);
    return out;
  }
  // Keeps, in log order, only the listed kinds of message sent to h. The order of the list does
  // not matter.
  static std::vector<UINT> sequence(HWND h, std::initializer_list<UINT> interesting) {
    std::vector<UINT> out;
    for (const auto& r : log())
      if (r.hwnd == h)
        for (UINT m : interesting)
          if (r.msg == m) out.push_back(m);
    return out;
  }

  static HWND top(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, const char* cls = "Recorder") {
    return CreateWindowEx(0, cls, "top", style, x, y, w, h, 0);
  }
  static HWND child(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
                    const char* cls = "Recorder") {
    return CreateWindowEx(0, cls, "child", style, x, y, w, h, parent);
  }

  // Input is injected in screen coordinates. Client points are converted with the window's
  // position at the time of the call, so a later move does not change what was already injected.
  static POINT screenOf(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  static void move(HWND h, int x, int y) { InjectMouseMove(screenOf(h, x, y)); }
  static void press(HWND h, int x, int y, MouseButton b = MouseButton::Left) {
    InjectMouseButton(b, true, screenOf(h, x, y));
  }
  static void release(HWND h, int x, int y, MouseButton b = MouseButton::Left) {
    InjectMouseButton(b, false, screenOf(h, x, y));
  }
  // Moves the virtual clock forward. Nothing waits in real time.
  static void advance(int ms) { AdvanceTime(std::chrono::milliseconds(ms)); }
};

}  // namespace wintest
