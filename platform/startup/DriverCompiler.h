// The software driver's compiler library (LLVM) loaded ahead of the driver,
// with its own symbols first (RTLD_DEEPBIND, RTLD_LOCAL). Loaded by the
// driver as usual, each of its some 20,000 symbol references would first be
// looked up in every library of the program's global scope (about 50 here,
// the floor's 15) before its own: its relocation took twice the floor's.
// The driver then finds it loaded and binds to it as before; nothing of it
// enters the global scope. Left out where a sanitizer's runtime replaces
// the C library's functions (it refuses such a load), and wherever the
// driver or the library it names cannot be found: the driver then loads
// everything itself.
#pragma once

#include <string>
#include <vector>

namespace startup {

// The libraries a 64-bit ELF file of this machine names as needed
// (DT_NEEDED), in its order; empty when the file is not one or cannot be
// read.
std::vector<std::string> NeededLibraries(const std::string& path);

// The software driver's file: in LIBGL_DRIVERS_PATH when set, else in the
// "dri" folder beside the EGL library; empty when there is none.
std::string SoftwareDriverFile();

// Loads the compiler library the software driver needs (the one whose name
// starts with "libLLVM") as above. Returns whether it is loaded now.
bool LoadDriverCompilerAhead();

}  // namespace startup
