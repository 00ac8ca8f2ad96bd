// The program's folders and its copy of the path helper of the services.
#pragma once

#include <string>
#include <string_view>

namespace zimview {

// path with "\" appended, unless it is empty or already ends with one.
std::string AddBackslash(std::string_view path);

// Folder of the program file ("Z:\...", no trailing "\"): what the
// association's open command names.
std::string ProgramFolder();
// The per-user folder of the installed deliverables ("C:\KEVOR" mapped into
// the user's private base, see winfs::ModuleFolder), where the program keeps
// "lang.ini" and the 3D view its working files: the folder of the program
// file may be shared and read-only.
std::string ProgramDataFolder();

}  // namespace zimview
