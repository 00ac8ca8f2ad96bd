// The installer's start: which file holds the archive, the notice, the data
// folders, the write tests, the auxiliary files and the archive itself.
// What it shows goes through StartupUi, so the start runs headless in tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installer/setup/UnfinishedInstall.h"

namespace pkstub {

class StartupUi {
 public:
  virtual ~StartupUi() = default;
  // A message box with the exclamation icon.
  virtual void Warn(const std::string& text, const std::string& title) = 0;
  // The notice before the setup; false when the user chose to install later.
  virtual bool Intro() { return true; }
  virtual void ShowSplash() {}
  virtual void CloseSplash() {}
  // Shows the full-screen background with the picture in `path`; false when
  // the picture could not be loaded (the background is shown black then).
  virtual bool ShowBackground(const std::string& path) { return false; }
  // An earlier install that did not finish (see UnfinishedInstall.h),
  // offered for removal before the checks: it may be what fills the disk.
  virtual void OfferRemoval(const UnfinishedInstall& install) {}
};

// The command line as one text: the arguments joined by blanks.
std::string JoinCommandLine(const std::vector<std::string>& args);

// Runs the start and then `pages`; returns the process exit code (0 after
// the pages, 1 when the start ended it).
int RunInstaller(const std::string& commandLine, StartupUi& ui, const std::function<void()>& pages);

// Reads the archive at State().ArchivePath into the state. False (after the
// damaged-archive message) when the archive is not sound.
bool ReadArchiveHeader(StartupUi& ui);

// What the install needs before its first file, written only once the user
// has chosen to install (a setup cancelled before leaves nothing): the
// installer's data folders, the run-time library, the setup kit and the
// zlib control, and the uninstall manifest (State().ManifestPath).
void BeginInstall();

inline constexpr const char* kDefaultAppData = "C:\\Anwendungsdaten";

// The folder APPDATA names; when it is unset, a folder of the user's own
// (made by BeginInstall) that APPDATA is set to for the installer and what
// it starts.
std::string EnsureAppData();

}  // namespace pkstub
