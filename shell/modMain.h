// The program's start: one instance per user, the project file type and the
// "emo:" scheme registered at every start, the command line cleaned and
// handed to the main window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "shell/Settings.h"

namespace zimview {

class frmMain;

inline constexpr const char* kRegistryLockedText =
    "Die Einstellungen des 3D-Zimmerix sind von einem anderen Programm gesperrt. Bitte beenden Sie es und "
    "starten Sie den 3D-Zimmerix erneut.";

struct MainOptions {
  std::string commandLine;                 // the text after the program's own path
  std::filesystem::path lockFolder;        // empty: the user's runtime folder
  std::filesystem::path desktopDataHome;   // empty: the XDG data folder
  Settings settings = Settings::Load();
};

// Runs the start steps. Returns the main window, which the program lives
// by; null when another instance runs or another process keeps the
// registry store locked (after the warning).
std::shared_ptr<frmMain> Main(const MainOptions& options);
// Drops the single-instance lock (the process end does it too).
void EndInstance();

// Blanks at both ends removed, then every double quote.
std::string CleanCommandLine(std::string_view raw);
// The association rows, the "emo" class and the browser MIME values.
void WriteAssociation();
// The desktop entry and MIME type of the running program (Linux desktops).
bool WriteDesktopAssociation(const std::filesystem::path& dataHome = {});

// argv[1..] joined by blanks: the command line as the program receives it.
std::string CommandLineOf(int argc, char** argv);

}  // namespace zimview
