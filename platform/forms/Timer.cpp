/*
 * Backs Timer with a window-system timer that restart kills and recreates whenever Interval or
 * Enabled changes.
 */
#include "platform/forms/Timer.h"

#include "platform/automation/Error.h"
#include "platform/win/Timers.h"

namespace forms {

Timer::Timer() : state_(std::make_shared<State>()) {}

Timer::~Timer() {
  if (id_) win::KillTimer(0, id_);
}

void Timer::SetInterval(int32_t ms) {
  if (ms < 0 || ms > 65535) throw automation::Error(380, "Timer", "Invalid property value");
  interval_ = ms;
  restart();
}

void Timer::SetEnabled(bool v) {
  enabled_ = v;
  restart();
}

void Timer::restart() {
  if (id_) win::KillTimer(0, id_);
  id_ = 0;
  if (!enabled_ || interval_ <= 0) return;
  // The callback locks a weak pointer, which keeps State alive while its handlers run even if one
  // of them destroys the Timer.
  std::weak_ptr<State> weak = state_;
  id_ = win::SetTimer(0, 0, static_cast<win32::UINT>(interval_), [weak](win32::HWND, win32::UINT, win32::UINT, win32::DWORD) {
    if (auto s = weak.lock()) s->event();
  });
}

}  // namespace forms
