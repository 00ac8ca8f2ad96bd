// The catalogue data root: "kv_tom32.ini" in the system folder, else the
// "DATABASE" folder beside the library, else the temporary folder.
#include "controls/services/Mod_Global.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/TextFile.h"
#include "platform/text/Strings.h"

namespace kevor::Mod_Global {
namespace {

bool HasContent(const std::string& file) {
  auto len = winfs::FileLen(file);
  return len && *len > 0;
}

// The folder that the ini file names. Empty when the ini file does not
// decide; `decided` tells whether it named something (the folder beside the
// library is not looked for then).
std::string FromIniFile(const std::string& ini, bool& decided) {
  decided = false;
  if (!HasContent(ini)) return {};
  std::string candidate = text::Trim(winfs::ReadFirstLine(ini).value_or(""));
  // An empty first line names nothing, like a folder that does not exist.
  if (!candidate.empty() && winfs::PathExists(candidate)) {
    decided = true;
    return winfs::FileDateTime(candidate) ? candidate : std::string();
  }
  winfs::Kill(ini);
  return {};
}

// A complete "DATABASE" folder beside the library, remembered in the ini file.
std::string BesideLibrary(const std::string& ini) {
  std::string base = AddBackslash(LibraryFolder());
  if (!winfs::FolderExists(base + "DATABASE\\TEXTURES") || !winfs::FolderExists(base + "DATABASE\\OBJECTS"))
    return {};
  winfs::WriteTextLines(ini, {base + "DATABASE"});
  return base + "DATABASE";
}

}  // namespace

std::string GetSystemDir() {
  std::string dir = winfs::GetSystemDirectory();
  if (!HasContent(AddBackslash(dir) + "USER32.DLL") && HasContent(dir + "32\\USER32.DLL")) return dir + "32";
  return dir;
}

std::string GetDatabasePath() {
  std::string ini = AddBackslash(GetSystemDir()) + "kv_tom32.ini";
  bool decided = false;
  std::string result = FromIniFile(ini, decided);
  if (!decided) result = BesideLibrary(ini);
  if (result.empty()) {
    result = AddBackslash(AppPath) + "KV3DTMP";
    winfs::MkDir(result);
  }
  return result;
}

}  // namespace kevor::Mod_Global
