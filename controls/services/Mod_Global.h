// Library-wide state and the small text, number, path and URL helpers that
// every part of the control library calls. Paths here are the program's
// Windows-style texts; only CreateDirTree and the data root touch the file
// system, through winfs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/Variant.h"

namespace kevor::Mod_Global {

// State, once per thread that runs the library's code.
extern thread_local int32_t LanguageCode;             // 1 English, anything else German
extern thread_local automation::ObjectRef ZipControl;  // the 3D control's compression object
extern thread_local int32_t UniqueIDCounter;
extern thread_local std::string AppPath;               // base of "KV3DTMP" and the working files

// Writers of the state for the 3D control.
void SetLanguage(int32_t code);
// Trimmed; an empty text stores the library's own folder.
void SetAppPath(std::string_view path);
// What reading the 3D control's saved properties does to AppPath.
void UseLibraryFolderAsAppPath();
void SetZipControl(automation::ObjectRef zip);
// Folder of the library file ("the library's own folder").
std::string LibraryFolder();

// Leading number of a text, decimal comma or point. Raises error 6 when the
// number lies beyond the double range.
double StrToDouble(std::string_view text);

// 8 hex digits of the counter, the date as ddmmyyyy, 8 random hex digits.
std::string CreateUniqueID();
struct CivilDate {
  int day, month, year;
};
// Source of "today" for CreateUniqueID; null restores the local date.
using TodaySource = CivilDate (*)();
void SetTodaySource(TodaySource source);

std::string ProperCase(std::string_view text);
std::string AddBackslash(std::string_view path);
std::string AddSlash(std::string_view url);
std::string PathToURL(std::string_view path);
std::string URLToPath(std::string_view url);
void CreateDirTree(std::string_view path);
std::string StripNull(std::string_view text);
std::string PathFolder(std::string_view path);
std::string PathFileName(std::string_view path);

// Catalogue data root.
std::string GetSystemDir();
std::string GetDatabasePath();

}  // namespace kevor::Mod_Global
