// KVSETUP starts the installer from a private folder and removes that folder
// once the installer runs: the installer closes the pipe end whose number
// this variable holds as soon as its libraries are loaded.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pkstub {

inline constexpr const char* kStartupPipeVariable = "KV_SETUP_STARTED_FD";

// Tells KVSETUP that the program runs; nothing when it was started otherwise.
inline void CloseStartupPipe() {
  const char* value = std::getenv(kStartupPipeVariable);
  if (!value) return;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  if (end != value && *end == '\0' && fd > 2) ::close(static_cast<int>(fd));
  ::unsetenv(kStartupPipeVariable);
}

}  // namespace pkstub
