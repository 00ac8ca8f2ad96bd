// What a caller of a download control (KVHttp, or its extender, called by
// member name) accepts of one download: the largest body and a deadline sized
// to it, given to the control for as long as the object lives and then set
// back. A control without these members downloads as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "controls/services/DownloadControl.h"
#include "platform/automation/Dispatch.h"
#include "platform/win/Clock.h"

namespace kevor {

class DownloadLimits {
 public:
  // Bodies up to kSmallFile get kSmallFileMinutes; larger ones the control's
  // setting.
  static constexpr int64_t kSmallFile = 4 << 20;
  static constexpr int32_t kSmallFileMinutes = 2;

  DownloadLimits(automation::Dispatch& http, int64_t maxBytes);
  ~DownloadLimits();
  DownloadLimits(const DownloadLimits&) = delete;
  DownloadLimits& operator=(const DownloadLimits&) = delete;

 private:
  automation::Dispatch& http_;
  std::optional<std::pair<int32_t, int32_t>> saved_;  // MaxBytes, Deadline
};

using DownloadFailure = DownloadControl::Failure;
// Why the last download of a control failed (LastFailure; None for a
// control without the member).
DownloadFailure LastDownloadFailure(automation::Dispatch& http);

// The time the fetch of `files` files of `bytes` together may take as a
// whole: a few seconds each for the request, and their bytes at a modest
// rate (eight times the minimum rate).
win::Duration FetchTimeLimit(int32_t files, double bytes);

// Long work of a caller that downloads one file after another: while it
// lives, Escape (anywhere in the program) stops the work, and so does the
// end of its time limit (on the loop's clock; zero: none). Either cancels
// the running download of `http` (Cancel) and marks the work stopped, so
// the caller requests nothing more and keeps what is complete.
class DownloadStop {
 public:
  enum class Why { None, Person, Limit };

  DownloadStop(uint32_t window, automation::Dispatch& http, win::Duration limit = win::Duration::zero());
  ~DownloadStop();
  DownloadStop(const DownloadStop&) = delete;
  DownloadStop& operator=(const DownloadStop&) = delete;

  bool stopped() const { return why_ != Why::None; }
  Why why() const { return why_; }

 private:
  void Stop(Why why);

  automation::Dispatch& http_;
  Why why_ = Why::None;
  int escapeWatch_ = 0;
  unsigned timer_ = 0;
};

}  // namespace kevor
