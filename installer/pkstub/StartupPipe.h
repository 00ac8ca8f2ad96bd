// KVSETUP starts the installer from a private folder and removes that folder
// once the installer runs: the installer closes the pipe end whose number
// this variable holds as soon as its libraries are loaded.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pkstub {

inline constexpr const char* kStartupPipeVariable = "KV_SETUP_STARTED_FD";
// The private folder's handle, through which the program and its libraries
// were loaded ("/proc/self/fd/<n>" is the library path): not by its name,
// which another user might swap in a shared temporary folder.
inline constexpr const char* kCarriedFolderVariable = "KV_SETUP_FOLDER_FD";
inline constexpr const char* kLibraryPathVariable = "LD_LIBRARY_PATH";
inline constexpr const char* kLibraryPathBefore = "KV_SETUP_LIBRARY_PATH";  // the person's, if any

namespace detail {
inline void CloseNamedDescriptor(const char* variable) {
  const char* value = std::getenv(variable);
  if (!value) return;
  char* end = nullptr;
  const long fd = std::strtol(value, &end, 10);
  if (end != value && *end == '\0' && fd > 2) ::close(static_cast<int>(fd));
  ::unsetenv(variable);
}
}  // namespace detail

// Tells KVSETUP that the program runs, lets the folder's handle go and gives
// what the program starts the person's library path back; nothing when it
// was started otherwise.
inline void CloseStartupPipe() {
  if (std::getenv(kCarriedFolderVariable)) {
    detail::CloseNamedDescriptor(kCarriedFolderVariable);
    if (const char* before = std::getenv(kLibraryPathBefore)) ::setenv(kLibraryPathVariable, before, 1);
    else ::unsetenv(kLibraryPathVariable);
    ::unsetenv(kLibraryPathBefore);
  }
  detail::CloseNamedDescriptor(kStartupPipeVariable);
}

}  // namespace pkstub
