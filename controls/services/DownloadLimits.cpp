#include "controls/services/DownloadLimits.h"

#include <algorithm>

#include "platform/automation/Settings.h"

namespace kevor {

using automation::Variant;

DownloadLimits::DownloadLimits(automation::Dispatch& http, int64_t maxBytes) : http_(http) {
  const auto cap = static_cast<int32_t>(std::clamp<int64_t>(maxBytes, 1, INT32_MAX));
  const int32_t minutes = maxBytes <= kSmallFile ? kSmallFileMinutes : 0;
  automation::CarryOn([&] {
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

}  // namespace kevor
