// KVUNINST: the setup kit's uninstaller. It reads the uninstall manifest the
// installer wrote (the archive's directory), asks once, and removes what the
// install made, in the reverse order of the install: the uninstall entry,
// registered classes, then per file (last first) its desktop association,
// shortcuts, App Paths row and the file itself, then the setup's own key,
// the manifest and the folders that are left empty. A file whose size or
// time differs from the manifest's was changed (or replaced) by the user
// and stays; so does everything the manifest does not name.
#pragma once

#include <string>
#include <vector>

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
  std::vector<std::string> removed;  // files, shortcuts and folders, in order
  std::vector<std::string> kept;     // what stays, each with its reason
};

// The manifest path may arrive quoted (as in "UninstallString").
UninstallResult RunUninstaller(const std::string& commandLine, UninstallUi& ui);

}  // namespace kvuninst
