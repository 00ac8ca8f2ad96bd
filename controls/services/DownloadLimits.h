// What a caller of a download control (KVHttp, or its extender, called by
// member name) accepts of one download: the largest body and a deadline sized
// to it, given to the control for as long as the object lives and then set
// back. A control without these members downloads as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/automation/Dispatch.h"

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

}  // namespace kevor
