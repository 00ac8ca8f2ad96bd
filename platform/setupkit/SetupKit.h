// The setup kit: registers a library's classes or a type library. Both take
// a Windows-style path in ANSI and return a 16-bit status; callers bind them
// by name from the kit's library file.
#pragma once

#include <cstdint>

namespace setupkit {

enum Status : int16_t {
  kOk = 0,
  kCannotLoad = 2,     // the file is missing or is no library that loads
  kNoEntryPoint = 4,   // the library has no registration entry
  kRegistryWrite = 5,  // the entry failed, or the registry could not be written
};

}  // namespace setupkit

extern "C" {
// Loads the library, calls its exported "DllRegisterServer" and writes the
// classes it registered into the registry store (the ProgID with its class
// id, the class id with the library's path and ProgID).
int16_t DLLSelfRegister(const char* path);
// Records a type library file under HKCR\TypeLib by its file name.
int16_t RegisterTLB(const char* path);
}
