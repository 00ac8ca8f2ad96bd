// The timer: while Enabled and Interval > 0, raises Timer every Interval
// milliseconds from the message loop. Changing either restarts the count.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/WinTypes.h"
#include "platform/forms/Event.h"

namespace forms {

class Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int32_t Interval() const { return interval_; }
  void SetInterval(int32_t ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);

  // The handler list lives apart from the object, so a handler may destroy
  // the timer that called it.
  Event<>& TimerEvent() { return state_->event; }

 private:
  struct State {
    Event<> event;
  };
  void restart();

  std::shared_ptr<State> state_;
  int32_t interval_ = 0;
  bool enabled_ = true;
  win32::UINT id_ = 0;
};

}  // namespace forms
