// The install engine: extracts the files of the chosen components into
// their folders, writes shortcuts, App Paths, the association, the setup's
// registry data and the uninstall entry, registers libraries, and reports
// every problem into the error list of the installer's state.
#pragma once

#include <cstdint>
#include <string>

namespace pkstub {

// What the engine needs of the install page.
class InstallPage {
 public:
  virtual ~InstallPage() = default;
  virtual void SetStage(const std::string& text) {}   // names the current stage
  virtual void SetItem(const std::string& text) {}    // names the current item
  virtual void SetStatus(const std::string& text) {}  // the text progress bar
  virtual void EnableCancel(bool enabled) {}
  // The error dialog for the newest error; returns the new error mode.
  virtual int32_t AskError(const std::string& text) { return 0; }
  // "Abort now?" after the user chose to abort; true for Yes.
  virtual bool ConfirmAbort() { return false; }
  // A slide-show picture for the background window (a file removed after).
  virtual void ShowSlide(const std::string& picturePath) {}
  // The engine is done: disable the buttons and unload the page.
  virtual void End() {}

  bool EngineBusy = false;
  bool CancelRequested = false;  // set by the page's cancel button
  std::string StatusText;        // what SetStatus last showed
};

// Draws `percent` as up to 53 bullets into the page's status.
void ShowProgress(InstallPage& page, double percent);

// The cause of a failed write or folder in `folder`, when the system told
// one a person can act on: a full disk (with the space needed and free), a
// read-only place, or a link in the way; empty otherwise.
std::string WriteErrorCause(int error, const std::string& folder, uint64_t needed);

// Runs the whole install on the installer's state (State()); ends by
// setting PageResult (1 after a cancel, else 2) and calling page.End().
void InstallFiles(InstallPage& page);

}  // namespace pkstub
