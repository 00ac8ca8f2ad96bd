// KVUNINST: the setup kit's uninstaller. It reads the uninstall manifest the
// installer wrote (the archive's directory), asks once, and removes what the
// install made, in the reverse order of the install: registered classes, per
// file (last first) its association and App Paths rows, the setup's own key
// and the program's settings, all in one write of the registry (when that
// fails, nothing else goes); then the shortcuts, per file its desktop
// association and the file itself, the installer's helper files and what the
// programs wrote beside themselves, and the folders that are left empty;
// last what leads to the uninstall (the group's "Deinstalliere" shortcut, the
// uninstall entry and the setup's key, the manifest and its folders), so
// that a run killed on the way can be finished by a second one. Files and
// folders are checked and removed through handles of their folders, opened
// without following links: a place behind a link stays. A file that differs
// from the manifest's record (or, without one, in size or time) was changed
// (or replaced) by the user and stays; so does everything the manifest does
// not name.
#pragma once

#include <string>
#include <vector>

#include "installer/setup/InstalledFiles.h"

namespace kvuninst {

class UninstallUi {
 public:
  virtual ~UninstallUi() = default;
  // The one question before anything is removed; false leaves all as it is.
  virtual bool Confirm(const std::string& question) = 0;
  virtual void Tell(const std::string& text) = 0;
};

struct UninstallResult {
  bool started = false;  // the manifest was read and the user agreed
  bool rowsFailed = false;  // the registry could not be changed: nothing was removed
  bool complete = false;    // all of it went: nothing kept, nothing left for a second run
  std::vector<std::string> removed;  // files, shortcuts and folders, in order
  std::vector<std::string> kept;     // what stays, each with its reason
};

// The manifest path may arrive quoted (as in "UninstallString"). With
// `checkRunning`, a program of the install that runs is to be quitted
// first: the person is asked again until it has ended, or says No.
UninstallResult RunUninstaller(const std::string& commandLine, UninstallUi& ui, bool checkRunning = true);

// The processes (other than this one) that run a file the records name.
std::vector<int> RunningInstalledPrograms(const pkstub::InstalledFiles& records);

// Removes what a cancelled install wrote, without asking or telling.
UninstallResult RollBack(const std::string& manifest);

}  // namespace kvuninst
