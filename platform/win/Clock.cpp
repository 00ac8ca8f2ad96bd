/*
 * Converts between SYSTEMTIME fields and milliseconds since 1 January 1601 using std::chrono's
 * civil calendar. It keeps the installed clock in one static shared pointer that starts as a
 * SteadyClock. Now, GetTickCount, Sleep and GetLocalTime all go through that pointer, so
 * installing a VirtualClock redirects all of them at once. A VirtualClock gets local time by
 * adding the time passed since setLocalTime to the wall time stored at that call.
 */
#include "platform/win/Clock.h"

#include <ctime>
#include <thread>

namespace win {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days between 1 Jan 1601 and 1 Jan 1970.
constexpr int64_t kDays1601To1970 = 134774;

std::shared_ptr<Clock>& Installed() {
  static std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
  return clock;
}

}  // namespace

Clock::~Clock() = default;

bool IsValidSystemTime(const SYSTEMTIME& t) {
  using namespace std::chrono;
  // The year is limited to 1601..30827; the year_month_day check then refuses a month or day that
  // the year does not have, such as 29 February 2001.
  if (t.wYear < 1601 || t.wYear > 30827) return false;
  const year_month_day ymd{year{t.wYear}, month{t.wMonth}, day{t.wDay}};
  if (!ymd.ok()) return false;
  return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

int64_t SystemTimeToMs(const SYSTEMTIME& t) {
  using namespace std::chrono;
  const sys_days d{year_month_day{year{t.wYear}, month{t.wMonth}, day{t.wDay}}};
  // sys_days counts from 1970, so the offset moves the count to 1601: 1 Jan 1970 becomes day
  // 134774, which is 134774 × 86400000 ms.
  const int64_t dayCount = d.time_since_epoch().count() + kDays1601To1970;
  return dayCount * kMsPerDay + ((int64_t{t.wHour} * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
}

SYSTEMTIME MsToSystemTime(int64_t ms) {
  using namespace std::chrono;
  // Clamping keeps the division and remainder below non-negative; any earlier instant becomes 1
  // Jan 1601, 00:00:00.000.
  if (ms < 0) ms = 0;
  const int64_t dayCount = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  const sys_days d{days{dayCount - kDays1601To1970}};
  const year_month_day ymd{d};
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
  t.wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
  t.wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
  // c_encoding gives 0 for Sunday, which matches wDayOfWeek.
  t.wDayOfWeek = static_cast<WORD>(weekday{d}.c_encoding());
  t.wHour = static_cast<WORD>(rest / 3600000);
  rest %= 3600000;
  t.wMinute = static_cast<WORD>(rest / 60000);
  rest %= 60000;
  t.wSecond = static_cast<WORD>(rest / 1000);
  t.wMilliseconds = static_cast<WORD>(rest % 1000);
  return t;
}

// ---- SteadyClock ----

SteadyClock::SteadyClock() : start_(std::chrono::steady_clock::now()) {}

TimePoint SteadyClock::now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
}

SYSTEMTIME SteadyClock::localTime() const {
  const auto wall = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(wall);
  // The milliseconds come from the same wall reading as the seconds, so the two parts belong to
  // one instant.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&secs, &tm);
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(tm.tm_year + 1900);
  t.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  t.wDay = static_cast<WORD>(tm.tm_mday);
  t.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  t.wHour = static_cast<WORD>(tm.tm_hour);
  t.wMinute = static_cast<WORD>(tm.tm_min);
  // tm_sec can be 60 on a leap second; it is held at 59 so that the result stays within
  // IsValidSystemTime's range.
  t.wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  t.wMilliseconds = static_cast<WORD>(ms < 0 ? 0 : ms);
  return t;
}

void SteadyClock::sleepFor(Duration d) {
  if (d.count() > 0) std::this_thread::sleep_for(d);
}

// ---- VirtualClock ----

SYSTEMTIME VirtualClock::localTime() const {
  // The wall time moves with the virtual clock: after setLocalTime, advancing by 1500 ms adds 1500
  // to wallMs_ here.
  const auto sinceSet = std::chrono::duration_cast<std::chrono::milliseconds>(now_ - wallAt_).count();
  return MsToSystemTime(wallMs_ + sinceSet);
}

void VirtualClock::sleepFor(Duration d) {
  if (d.count() > 0) advanceTo(now_ + d);
}

void VirtualClock::advanceTo(TimePoint t) {
  // An earlier or equal t leaves now_ unchanged.
  if (t > now_) now_ = t;
}

bool VirtualClock::setLocalTime(const SYSTEMTIME& t) {
  if (!IsValidSystemTime(t)) return false;
  wallMs_ = SystemTimeToMs(t);
  wallAt_ = now_;
  return true;
}

// ---- the installed clock ----

Clock& GetClock() { return *Installed(); }

void SetClock(std::shared_ptr<Clock> clock) {
  // A fresh SteadyClock takes its start at this call, so now() starts again from zero.
  Installed() = clock ? std::move(clock) : std::make_shared<SteadyClock>();
}

std::shared_ptr<VirtualClock> UseVirtualClock() {
  auto v = std::make_shared<VirtualClock>();
  Installed() = v;
  return v;
}

// The result is null whenever the installed clock is not virtual.
VirtualClock* GetVirtualClock() { return dynamic_cast<VirtualClock*>(Installed().get()); }

TimePoint Now() { return GetClock().now(); }

DWORD GetTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now()).count();
  // Only the low 32 bits are kept, so 2^32 + 5 ms reads as 5.
  return static_cast<DWORD>(static_cast<uint64_t>(ms) & 0xFFFFFFFFu);
}

void Sleep(DWORD milliseconds) { GetClock().sleepFor(std::chrono::milliseconds(milliseconds)); }

void GetLocalTime(SYSTEMTIME* out) {
  if (out) *out = GetClock().localTime();
}

}  // namespace win
