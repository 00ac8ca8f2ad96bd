/*
 * Asks in a small modal dialog for a folder name and creates that folder inside folder_. Run loads
 * and shows the form and returns made_, the new folder's full path, or an empty string when the
 * form could not load or the user cancelled. Accept checks the trimmed name, refuses names already
 * taken by a file or folder and over-long paths, and hides the form only after MkDir succeeds;
 * otherwise the status label says why and the dialog stays open.
 */
#include "platform/commdlg/NewFolderDialog.h"

#include "platform/commdlg/CommDlg.h"
#include "platform/commdlg/Placing.h"
#include "platform/commdlg/WinPath.h"
#include "platform/fs/Files.h"
#include "platform/text/Strings.h"
#include "platform/win/WindowSystem.h"

namespace commdlg {

NewFolderDialog::NewFolderDialog(std::string folder) : folder_(std::move(folder)) {
  SetupDialogForm(*this, Say("New folder", "Neuer Ordner"));
}

void NewFolderDialog::Design() {
  SetClientSize(*this, 300, 112);
  CenterOnScreen();
  PlaceLabel(*this, "NameLabel", 6, 9, Say("Name of the new folder:", "Name des neuen Ordners:"))->SetWidth(288);
  name_ = PlaceControl<forms::TextBox>(*this, "FolderName", 6, 28, 288, 21);
  name_->SetText(Say("New folder", "Neuer Ordner"));
  status_ = PlaceControl<forms::Label>(*this, "Status", 6, 54, 288, 24);
  status_->SetBackStyle(0);
  status_->SetUseMnemonic(false);
  status_->SetWordWrap(true);
  ok_ = PlaceControl<forms::CommandButton>(*this, "OK", 120, 83, 84, 23);
  ok_->SetCaption("OK");
  cancel_ = PlaceControl<forms::CommandButton>(*this, "Cancel", 210, 83, 84, 23);
  cancel_->SetCaption(Say("Cancel", "Abbrechen"));
  ok_->Click.connectForSourceLife([this] { Accept(); });
  cancel_->Click.connectForSourceLife([this] { Cancel(); });
  // Editing the name clears the last error message.
  name_->Change.connectForSourceLife([this] { status_->SetCaption(""); });
  SetDefaultButton(ok_);
  SetCancelButton(cancel_);
  name_->SetTabIndex(-1);
  Activate.connectForSourceLife([this] { name_->SetFocus(); });
}

std::string NewFolderDialog::Run(forms::HWND owner) {
  Load();
  // A load failure returns an empty string, the same result as Cancel, so the file dialog keeps
  // its view.
  if (!IsLoaded()) return {};
  Show(1, owner);
  if (IsLoaded()) Unload();
  return made_;
}

void NewFolderDialog::Accept() {
  const std::string name = text::Trim(name_->Text());
  if (!IsFileName(name)) {
    say(Say("A folder cannot have this name.", "Diesen Namen kann ein Ordner nicht haben."));
    return;
  }
  const std::string path = CombinePath(folder_, name);
  // A file of the same name blocks the folder as well, so both are checked.
  if (winfs::FolderExists(path) || winfs::FileExists(path)) {
    say(name + Say(" already exists.", " existiert bereits."));
    return;
  }
  // The length is checked before MkDir, so an over-long path never reaches the file system.
  if (path.size() > kMaxPathLength || !winfs::MkDir(path)) {
    say(Say("The folder could not be made.", "Der Ordner konnte nicht angelegt werden."));
    return;
  }
  // made_ is set only on success; every failure path leaves the form open for another try.
  made_ = path;
  Hide();
}

void NewFolderDialog::Cancel() {
  made_.clear();
  Hide();
}

void NewFolderDialog::say(std::string text) {
  status_->SetCaption(std::move(text));
  win::MessageBeep(0);
}

std::string NewFolderDialog::StatusText() const { return status_ ? status_->Caption() : std::string(); }

}  // namespace commdlg
