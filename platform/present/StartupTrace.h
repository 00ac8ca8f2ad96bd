// Start-up milestones for a benchmark that starts the program: when
// $KV_STARTUP_TRACE names an open file descriptor, each milestone writes one
// line "<what> <monotonic ns> <CPU us of the process> <detail>" to it.
#pragma once

#include <string_view>

namespace present {

bool StartupTraceOn();
void StartupTrace(std::string_view what, std::string_view detail = {});

}  // namespace present
