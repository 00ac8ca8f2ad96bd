// Provides the run-time library that the installed programs need in the
// system folder, from a copy beside the installer.
#pragma once

namespace pkstub {

// File name of the run-time library.
extern const char* const RuntimeLibraryName;

// Copies the library from the installer's folder into the system folder
// unless a copy of at least 1000 bytes is there already; a library beside
// the installer of 1000 bytes or less is not taken. Failures are ignored.
void EnsureRuntimeLibrary();

}  // namespace pkstub
