// Names for the installer's temporary files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pkstub {

// Counts the names handed out, from 1 to 99999 and round again.
extern int32_t TempFileCounter;

// A fresh name: the local time as "yymmddhhnnss", the counter as five
// digits and the extension (".TMP" when empty, a "." added when missing).
// The name lies in a folder of the installer's own (mode 0700, made once
// per process and removed at exit when empty) inside TEMP, else TMP, else
// the installer's folder. A file of that name is deleted first.
std::string NewTempFileName(std::string_view extension = {});
// Those folders now, while empty (before a rollback tidies the folders above).
void RemoveTempFolders();

}  // namespace pkstub
