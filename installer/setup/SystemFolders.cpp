/*
 * Resolves the folders the installer installs into from the environment and the Windows-style file
 * system layer, and its own folder from the running executable's link in /proc. The system and
 * Windows folders pass through AsQueried, so a result too long for the 255-character buffer comes
 * back empty. A folder given to SetInstallerFolder wins over the executable's folder until it is
 * set back to empty.
 */
#include "installer/setup/SystemFolders.h"

#include <cstdlib>
#include <filesystem>

#include "common/setup_archive/TextUtilities.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"

namespace pkstub {

namespace {

constexpr int64_t kBufferChars = 255;

std::string& InstallerFolderSetting() {
  static std::string folder;
  return folder;
}

std::string AsQueried(const std::string& folder) {
  // A folder of 255 characters or more counts as not fitting the buffer, so the query gives an
  // empty string rather than a cut path.
  if (text::Len(folder) >= kBufferChars) return "";
  return text::Trim(TrimAtNull(text::Trim(folder)));
}

}  // namespace

std::string GetAppDataDir() {
  const char* appData = std::getenv("APPDATA");
  // An APPDATA that is set but empty counts as unset and falls back to the system folder.
  if (appData && *appData) return appData;
  return QuerySystemDir();
}

std::string QuerySystemDir() { return AsQueried(winfs::GetSystemDirectory()); }
std::string QueryWindowsDir() { return AsQueried(winfs::GetWindowsDirectory()); }

std::string MacroFolderPath(std::string_view macro, std::string_view installDir) {
  // The macro is compared upper-cased, so $WinSysPath and $winsyspath name the same folder; an
  // unknown macro, or none, gives installDir.
  const std::string m = text::UCase(macro);
  if (m == "$WINSYSPATH") return QuerySystemDir();
  if (m == "$WINPATH") return QueryWindowsDir();
  if (m == "$APPDATA") return GetAppDataDir();
  return std::string(installDir);
}

std::string InstallerProgram() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Empty when /proc/self/exe cannot be read.
  return ec ? std::string() : winfs::ToWindows(exe);
}

std::string InstallerFolder() {
  const std::string& set = InstallerFolderSetting();
  if (!set.empty()) return set;
  const std::string program = InstallerProgram();
  // Cuts at the last backslash, so C:\Setup\setup.exe gives C:\Setup; with no backslash, rfind
  // gives npos and substr keeps the whole path.
  return program.empty() ? program : program.substr(0, program.rfind('\\'));
}

void SetInstallerFolder(std::string winPath) { InstallerFolderSetting() = std::move(winPath); }

}  // namespace pkstub
