// The download rules every fetch of the program keeps, whichever way it
// goes: the download controls' transfers and the web engine's proxy.
#pragma once

#include <chrono>
#include <cstdint>

namespace net {

// Bytes a second a server must keep over each stretch of kRateWindow.
inline constexpr int64_t kMinimumRate = 2048;
inline constexpr std::chrono::seconds kRateWindow{60};

}  // namespace net
