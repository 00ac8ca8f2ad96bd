// The platform folders the installer installs into, and its own folder.
#pragma once

#include <string>
#include <string_view>

namespace pkstub {

// The environment variable APPDATA; the system folder when it is empty.
std::string GetAppDataDir();
// The Windows system folder and the Windows folder, as the platform reports
// them into a 255-character buffer: empty when they do not fit.
std::string QuerySystemDir();
std::string QueryWindowsDir();

// The folder a file entry's macro names: $WinSysPath, $WinPath, $AppData,
// and anything else the install folder.
std::string MacroFolderPath(std::string_view macro, std::string_view installDir);

// The running installer's own file.
std::string InstallerProgram();
// The folder the running installer lies in (Windows-style, no trailing "\").
std::string InstallerFolder();
void SetInstallerFolder(std::string winPath);  // empty: back to the real one

}  // namespace pkstub
