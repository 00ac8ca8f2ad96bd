// Timers of the message loop. A due timer produces one WM_TIMER (or calls its
// callback) per pass of the loop, after posted messages and paints; a timer
// that fell behind fires once, not once per missed interval. The next due
// time counts from the moment it fired, so on a virtual clock intervals are
// exact.
#pragma once

#include <functional>
#include <optional>

#include "platform/base/WinTypes.h"
#include "platform/win/Clock.h"

namespace win {

using namespace win32;

using TIMERPROC = std::function<void(HWND hwnd, UINT msg, UINT idEvent, DWORD time)>;

// Creates or replaces timer (hwnd, id). With hwnd 0 a fresh id is chosen and
// returned. Intervals below 1 ms count as 1 ms. Returns 0 when hwnd is not a
// window.
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc = nullptr);
// FALSE when there is no such timer. Safe inside the timer's own handler.
BOOL KillTimer(HWND hwnd, UINT id);

// Due time of the earliest timer, if any (loops and tests).
std::optional<TimePoint> NextTimerDue();
// Number of live timers (tests).
size_t TimerCount();

}  // namespace win
