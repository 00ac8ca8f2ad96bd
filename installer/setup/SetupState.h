// The installer's one state: what start-up learns, what the pages choose and
// what the install engine reports. Module-level in spirit; one object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/setup/InstalledFiles.h"
#include "common/setup_archive/SetupRecords.h"

namespace pkstub {

// Settings whose values are ours to choose.
extern const char* const HotlineNumber;
extern const char* const MakerWebAddress;

// Values of PageResult.
enum PageResultValue : int32_t { kPagePending = 0, kPageCancel = 1, kPageNext = 2, kPageBack = 3 };
// Values of ErrorMode.
enum ErrorModeValue : int32_t { kErrorAsk = 0, kErrorCollect = 1, kErrorAbort = 2 };

struct SetupState {
  // Start-up.
  std::string ArchivePath;
  std::string InstallerDataDir;  // APPDATA\KEVOR Installer: the uninstaller's folder
  std::string ManifestDir;       // InstallerDataDir\Projects
  std::vector<uint8_t> PackedDirectory;  // the archive's directory, for the manifest
  std::string ManifestPath;      // written when the install begins; empty before
  int ManifestError = 0;         // errno when the manifest's folder could not be made
  bool InstallBegan = false;
  uint8_t CreateGroupLinks = 1;
  uint8_t CreateDesktopLinks = 1;
  uint8_t CreateQuickLaunchLinks = 1;
  SetupProfile profile;

  // Pages.
  int32_t PageResult = kPagePending;
  std::string InstallDir;
  std::vector<std::string> MadeFolders;  // made by the folder page, the deepest first
  std::string ProgmanGroup;
  uint8_t HasGroupLinks = 0;
  uint8_t HasDesktopLinks = 0;
  uint8_t HasQuickLaunchLinks = 0;

  // Engine.
  int32_t ErrorMode = kErrorAsk;
  std::vector<std::string> ErrorList;
  bool NoDesktopLink = false;  // a desktop link was asked for, but the user has no desktop folder
  InstalledFiles Installed;    // what this install put in place (and the helper files it owns)
  InstalledFiles Previous;     // what an earlier install of the same setup recorded
  std::vector<std::string> KeptFiles;  // Linux names of files the person changed, kept over the install
  std::vector<std::string> MissingFiles;  // Linux names of files the install could not put in place
  std::string StoppedBecause;  // why the install stopped before it wrote anything; empty otherwise
  std::vector<std::string> FailedRegistrations;  // desktop registration steps that failed, as the person reads them
  bool RemovedIncomplete = false;  // the person had an incomplete install removed on the finish page

  // End.
  std::vector<std::string> MissingPackages;  // Debian packages the installed program needs that are missing
  int ExitCode = 0;
  int32_t ErrorCount() const { return static_cast<int32_t>(ErrorList.size()); }
};

SetupState& State();
// Tests: a fresh state.
void ResetState();

}  // namespace pkstub
