// The one clock of the process. Programs run on the monotonic system clock;
// tests install a VirtualClock, so that time passes only when the test says
// so and timers fire in a known order without sleeping.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/base/WinTypes.h"

namespace win {

using namespace win32;

// Time since the clock's start. Microseconds keep tick counts and the
// seconds-with-fractions of activity clocks exact.
using Duration = std::chrono::microseconds;
using TimePoint = Duration;

inline constexpr TimePoint kForever = TimePoint::max();

// Wall-clock fields of one instant in local time.
struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;      // 1..12
  WORD wDayOfWeek = 0;  // 0 Sunday
  WORD wDay = 0;        // 1..31
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
  bool operator==(const SYSTEMTIME&) const = default;
};

class Clock {
 public:
  virtual ~Clock();
  virtual TimePoint now() const = 0;
  // Local date and time of now().
  virtual SYSTEMTIME localTime() const = 0;
  // Lets time pass without running anything (Sleep).
  virtual void sleepFor(Duration d) = 0;
  // True for a clock that only moves when told to.
  virtual bool isVirtual() const { return false; }
};

// Monotonic system time; local time from the system's wall clock and zone.
class SteadyClock final : public Clock {
 public:
  SteadyClock();
  TimePoint now() const override;
  SYSTEMTIME localTime() const override;
  void sleepFor(Duration d) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

// Test time. It starts at 0 on 1 January 2001, 00:00:00.000 local time (a
// Monday) and moves only through advanceTo/sleepFor, or when the message loop
// finds nothing to do but a later timer (see WaitForWork). To let time pass
// with timers firing in order, tests call win::AdvanceTime.
class VirtualClock final : public Clock {
 public:
  TimePoint now() const override { return now_; }
  SYSTEMTIME localTime() const override;
  void sleepFor(Duration d) override;
  bool isVirtual() const override { return true; }

  // Moves to t; a t in the past is ignored (the clock never runs backwards).
  void advanceTo(TimePoint t);
  // The local date and time at the present instant; later instants follow it.
  // Out-of-range fields are refused (returns false).
  bool setLocalTime(const SYSTEMTIME& t);

 private:
  TimePoint now_{0};
  // Local wall time as milliseconds since 1 Jan 1601 at instant wallAt_.
  int64_t wallMs_ = 12622780800000;  // 1 Jan 2001
  TimePoint wallAt_{0};
};

// The installed clock (a SteadyClock until something else is installed).
Clock& GetClock();
// Installs a clock; null restores a fresh SteadyClock. Timers already set
// keep their due times as numbers of the new clock.
void SetClock(std::shared_ptr<Clock> clock);
// Installs and returns a fresh VirtualClock (tests).
std::shared_ptr<VirtualClock> UseVirtualClock();
// The installed clock as a VirtualClock, or null.
VirtualClock* GetVirtualClock();

TimePoint Now();
// Milliseconds since the clock's start, wrapping at 2^32 like the platform's.
DWORD GetTickCount();
// Blocks (or, on a virtual clock, moves time) without pumping messages.
void Sleep(DWORD milliseconds);
void GetLocalTime(SYSTEMTIME* out);

// Conversions between SYSTEMTIME and milliseconds since 1 January 1601.
// Exposed for the date helpers of the automation layer and for tests.
int64_t SystemTimeToMs(const SYSTEMTIME& t);
SYSTEMTIME MsToSystemTime(int64_t ms);
bool IsValidSystemTime(const SYSTEMTIME& t);

}  // namespace win
