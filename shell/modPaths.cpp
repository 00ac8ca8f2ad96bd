/*
 * Builds the program's folder paths. AddBackslash joins a folder to file names, and both folder
 * getters pass through platform helpers.
 */
#include "shell/modPaths.h"

#include "platform/fs/Folders.h"
#include "platform/shell/ProgramFolder.h"

namespace zimview {

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

std::string ProgramFolder() { return shellapi::ProgramFolder(); }

std::string ProgramDataFolder() { return winfs::ModuleFolder(); }

}  // namespace zimview
