/*
 * Hands a download control (reached by member name) the caller's limits for one download and
 * restores them afterwards, turns its LastFailure into the failure enum, sizes a time limit for a
 * batch of fetches, and stops a batch on Escape or at that limit. Every access to the control goes
 * through CarryOn.
 */
#include "controls/services/DownloadLimits.h"

#include <algorithm>

#include "platform/automation/Settings.h"
#include "platform/win/Input.h"
#include "platform/win/Timers.h"

namespace kevor {

using automation::Variant;

DownloadLimits::DownloadLimits(automation::Dispatch& http, int64_t maxBytes) : http_(http) {
  // The cap stays in 1..INT32_MAX. A caller's 0 or negative size becomes 1, and 5'000'000'000
  // becomes INT32_MAX.
  const auto cap = static_cast<int32_t>(std::clamp<int64_t>(maxBytes, 1, INT32_MAX));
  // Minutes 0 lets the control use its own setting. 4194304 bytes (4 << 20) gets 2 minutes, and
  // 4194305 gets 0.
  const int32_t minutes = maxBytes <= kSmallFile ? kSmallFileMinutes : 0;
  automation::CarryOn([&] {
    // saved_ is filled only once both old values are read. If the lambda stops before that, the
    // destructor puts nothing back.
    saved_ = {http_.get("MaxBytes").toI4(), http_.get("Deadline").toI4()};
    http_.put("MaxBytes", Variant(cap));
    http_.put("Deadline", Variant(minutes));
  });
}

DownloadLimits::~DownloadLimits() {
  if (!saved_) return;
  automation::CarryOn([&] {
    http_.put("MaxBytes", Variant(saved_->first));
    http_.put("Deadline", Variant(saved_->second));
  });
}

DownloadFailure LastDownloadFailure(automation::Dispatch& http) {
  int32_t f = 0;
  automation::CarryOn([&] { f = http.get("LastFailure").toI4(); });
  // A value outside 0..kLastFailure reads as None.
  return f >= 0 && f <= static_cast<int32_t>(DownloadControl::kLastFailure) ? static_cast<DownloadFailure>(f)
                                                                              : DownloadFailure::None;
}

win::Duration FetchTimeLimit(int32_t files, double bytes) {
  constexpr double kRate = 8.0 * DownloadControl::kMinimumRate;
  constexpr double kPerFileSeconds = 2;
  // kRateWindow, plus 2 s per file, plus the bytes at eight times the minimum rate. 3 files of 0
  // bytes give kRateWindow + 6 s.
  const double seconds =
      static_cast<double>(DownloadControl::kRateWindow.count()) + kPerFileSeconds * files + bytes / kRate;
  return std::chrono::duration_cast<win::Duration>(std::chrono::duration<double>(seconds));
}

DownloadStop::DownloadStop(uint32_t window, automation::Dispatch& http, win::Duration limit) : http_(http) {
  escapeWatch_ = win::WatchForEscape(window, [this] { Stop(Why::Person); });
  if (limit > win::Duration::zero()) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    // The interval is clamped so that a sub-millisecond limit still fires and a long one fits the
    // unsigned interval.
    timer_ = win::SetTimer(0, 0, static_cast<unsigned>(std::clamp<int64_t>(ms, 1, UINT32_MAX)),
                           [this](win32::HWND, win32::UINT, win32::UINT, win32::DWORD) { Stop(Why::Limit); });
  }
}

DownloadStop::~DownloadStop() {
  if (escapeWatch_) win::CancelDismissWatch(escapeWatch_);
  if (timer_) win::KillTimer(0, timer_);
}

void DownloadStop::Stop(Why why) {
  // Both triggers are torn down before anything else, so neither can fire again and the destructor
  // finds nothing left to cancel.
  if (timer_) win::KillTimer(0, timer_);
  timer_ = 0;
  if (escapeWatch_) win::CancelDismissWatch(escapeWatch_);
  escapeWatch_ = 0;
  // Only the first reason is kept, and Cancel is sent only once.
  if (why_ != Why::None) return;
  why_ = why;
  automation::CarryOn([&] { http_.call("Cancel"); });
}

}  // namespace kevor
