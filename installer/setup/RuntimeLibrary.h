// Provides the run-time library that the installed programs need in the
// system folder, from the copy the installer carries.
#pragma once

namespace pkstub {

// File name of the run-time library.
extern const char* const RuntimeLibraryName;

// Writes the carried library into the system folder unless a copy of at
// least 1000 bytes is there already; a carried copy of 1000 bytes or less is
// not taken. Failures are ignored.
void EnsureRuntimeLibrary();

}  // namespace pkstub
