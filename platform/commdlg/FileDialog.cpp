/*
 * Runs a modal open-or-save dialog built from form controls. Design lays out the controls, wires
 * their events and picks the start folder, and Run shows the form and returns answer_. Every
 * folder change goes through OpenFolder, which canonicalises folder_, drops pending confirmations
 * and calls refresh to refill both lists from the folder listing, the current filter or typed
 * pattern, and the drives at a root. Accept turns the name box into a folder change, a pattern
 * filter, or a path that check tests against the request flags before finish stores it and hides
 * the form. Two-step confirmations (replace a file, make a missing folder) live in pendingReplace_
 * and pendingFolder_, and a second Save with the same path satisfies them.
 */
#include "platform/commdlg/FileDialog.h"

#include <cstdlib>

#include "platform/commdlg/CommDlg.h"
#include "platform/commdlg/Filters.h"
#include "platform/commdlg/NewFolderDialog.h"
#include "platform/commdlg/Placing.h"
#include "platform/commdlg/WinPath.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Scale.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"
#include "platform/win/WindowSystem.h"

namespace commdlg {

namespace {

// The program's drives whose folder exists (looked at, never made) and the
// whole disk ("Z:"), as root folders ("C:\").
std::vector<std::string> Drives() {
  std::vector<std::string> out;
  // The loop stops before 'Z' because "Z:\" is appended unconditionally after it, so it appears
  // once and always last.
  for (char d = 'C'; d < 'Z'; ++d) {
    std::error_code ec;
    const auto folder = winfs::DriveRoot(d);
    if (!folder.empty() && std::filesystem::is_directory(folder, ec)) out.push_back(std::string(1, d) + ":\\");
  }
  out.push_back("Z:\\");
  return out;
}

// Folders of the system itself at a drive's root, where nobody keeps files:
// the Windows folder and the 3D view's working folders ("C:\work").
bool IsSystemFolder(const std::string& root, const std::string& name) {
  const std::string windows = winfs::GetWindowsDirectory();
  // The Windows folder counts only at the root it sits in: its parent must equal root and its last
  // name must equal name, both compared through winfs::SameName.
  if (winfs::SameName(ParentFolder(windows), root) && winfs::SameName(windows.substr(NameOffset(windows)), name))
    return true;
  return winfs::SameName(root, "C:\\") && winfs::SameName(name, "work");
}

// Client area passed to SetClientSize; the control rectangles in Design fit inside it, e.g. the
// status label ends at 6+448=454 across and 297+30=327 down.
constexpr int kClientWidth = 460;
constexpr int kClientHeight = 330;

// A single "&" in a filter description would mark the next letter as a mnemonic on the type button
// and menu items; doubling it shows the character itself.
std::string EscapeMnemonics(const std::string& s) { return text::Replace(s, "&", "&&"); }

}  // namespace

// filterIndex_ 0 means no filter (shown as all files); from 1 it selects
// request_.filters[filterIndex_ - 1].
FileDialog::FileDialog(FileRequest request) : request_(std::move(request)) {
  SetupDialogForm(*this, request_.title);
  filterIndex_ = request_.filterIndex;
}

void FileDialog::Design() {
  SetClientSize(*this, kClientWidth, kClientHeight);
  CenterOnScreen();

  PlaceLabel(*this, "LookIn", 6, 9, Say("Look in:", "Suchen in:"));
  folderBox_ = PlaceControl<forms::TextBox>(*this, "FolderBox", 70, 6, 174, 21);
  // The Look in box only displays folder_, which refresh writes; folders change through the lists,
  // Up, New folder or a folder typed into the name box.
  folderBox_->SetLocked(true);
  up_ = PlaceControl<forms::CommandButton>(*this, "Up", 250, 5, 102, 23);
  up_->SetCaption(Say("Up one level", "Eine Ebene höher"));
  newFolder_ = PlaceControl<forms::CommandButton>(*this, "NewFolder", 358, 5, 96, 23);
  newFolder_->SetCaption(Say("New folder", "Neuer Ordner"));
  PlaceLabel(*this, "FoldersLabel", 6, 36, Say("Folders:", "Ordner:"));
  folders_ = PlaceControl<ListPane>(*this, "Folders", 6, 52, 170, 180);
  PlaceLabel(*this, "FilesLabel", 184, 36, Say("Files:", "Dateien:"));
  files_ = PlaceControl<ListPane>(*this, "Files", 184, 52, 270, 180);
  PlaceLabel(*this, "NameLabel", 6, 243, Say("File name:", "Dateiname:"));
  name_ = PlaceControl<forms::TextBox>(*this, "FileName", 90, 240, 270, 21);
  PlaceLabel(*this, "TypeLabel", 6, 272, Say("Files of type:", "Dateityp:"));
  type_ = PlaceControl<forms::CommandButton>(*this, "FileType", 90, 268, 270, 23);
  ok_ = PlaceControl<forms::CommandButton>(*this, "OK", 370, 239, 84, 23);
  ok_->SetCaption(request_.save ? Say("Save", "Speichern") : Say("Open", "Öffnen"));
  cancel_ = PlaceControl<forms::CommandButton>(*this, "Cancel", 370, 268, 84, 23);
  cancel_->SetCaption(Say("Cancel", "Abbrechen"));
  status_ = PlaceControl<forms::Label>(*this, "Status", 6, 297, 448, 30);
  status_->SetBackStyle(0);
  status_->SetUseMnemonic(false);
  status_->SetWordWrap(true);

  // At a root ParentFolder returns the folder itself, so Up there just reloads the same view.
  up_->Click.connectForSourceLife([this] { OpenFolder(ParentFolder(folder_)); });
  newFolder_->Click.connectForSourceLife([this] { NewFolder(); });
  // A message in the dialog, and the question it asks, is about the last action only.
  name_->Change.connectForSourceLife([this] {
    status_->SetCaption("");
    pendingFolder_.clear();
  });
  folders_->Activated.connectForSourceLife([this](int row) { folderActivated(row); });
  files_->SelectionChanged.connectForSourceLife([this](int row) { fileSelected(row); });
  // Double-click or Enter on a file takes the same path as OK: the name box gets the file name,
  // then Accept checks it.
  files_->Activated.connectForSourceLife([this](int row) {
    fileSelected(row);
    Accept();
  });
  type_->Click.connectForSourceLife([this] { showFilterMenu(); });
  ok_->Click.connectForSourceLife([this] { Accept(); });
  cancel_->Click.connectForSourceLife([this] { Cancel(); });
  // Enter confirms and Escape cancels in every field; typing starts in the name box.
  SetDefaultButton(ok_);
  SetCancelButton(cancel_);
  name_->SetTabIndex(-1);
  Activate.connectForSourceLife([this] { name_->SetFocus(); });

  // Must come after the controls exist, since it writes the name box and refresh fills the lists.
  startFolder();
}

FileAnswer FileDialog::Run() {
  Load();
  // A form that fails to load yields Outcome::Failed with an empty path and filter 0.
  if (!IsLoaded()) return FileAnswer{Outcome::Failed, {}, 0};
  Show(1, request_.owner);
  // Accept and Cancel only hide the form, so it is unloaded here; answer_ holds what finish or
  // Cancel stored, or the default FileAnswer if neither ran.
  if (IsLoaded()) Unload();
  return answer_;
}

// The first folder that exists of: the initial folder, the folder of a
// proposed full path, the user's home folder, the first drive.
void FileDialog::startFolder() {
  std::string proposed = request_.proposedName;
  std::string start;
  if (!request_.initialDir.empty() && winfs::FolderExists(request_.initialDir)) start = request_.initialDir;
  if (IsAbsolutePath(proposed)) {
    const std::string parent = ParentFolder(proposed);
    if (start.empty() && winfs::FolderExists(parent)) start = parent;
    // The name box gets only the name part of a full proposed path, even when initialDir won as
    // the start folder; e.g. "D:\docs\a.txt" gives "a.txt", and "D:\docs" if no initial folder
    // exists.
    proposed = proposed.substr(NameOffset(proposed));
  }
  if (start.empty())
    if (const char* home = std::getenv("HOME"); home && *home) {
      // HOME is converted to the program's path form and used only if that folder exists.
      const std::string h = winfs::ToWindows(home);
      if (winfs::FolderExists(h)) start = h;
    }
  // Last fallback, taken without an existence check.
  if (start.empty()) start = "C:\\";
  name_->SetText(proposed);
  OpenFolder(start);
}


void FileDialog::OpenFolder(const std::string& path) {
  // Both pending confirmations belonged to paths in the previous view, so they are dropped with
  // the old message.
  folder_ = CanonicalFolder(path);
  pendingReplace_.clear();
  pendingFolder_.clear();
  status_->SetCaption("");
  refresh();
}

void FileDialog::NewFolder() {
  status_->SetCaption("");
  // The new-folder dialog runs modally over this window; an empty result means nothing was made
  // and the view stays as it is.
  const std::string made = NewFolderDialog(folder_).Run(hWnd());
  if (!made.empty()) OpenFolder(made);
}

// A save into a folder that is not there yet, whose own folder is: the
// dialog says so, and Save chosen again makes it. 1 when it was made, -1
// when the dialog said why it stays, 0 when it is not offered.
int FileDialog::offerFolder(const std::string& folder) {
  const std::string above = ParentFolder(folder);
  const std::string name = folder.substr(NameOffset(folder));
  // Not offered for open dialogs, for a root (its parent is itself), when the parent is missing
  // too (only one level is ever made), or for an invalid name. E.g. saving "C:\docs\new\a.txt"
  // with C:\docs present: the first Save stores the folder and returns -1, the second makes it and
  // returns 1.
  if (!request_.save || above == folder || !winfs::FolderExists(above) || !IsFileName(name)) return 0;
  // The message shows the existing parent as spelled on disk plus the name as typed.
  const std::string shown = CombinePath(CanonicalFolder(above), name);
  if (pendingFolder_ != folder) {
    pendingFolder_ = folder;
    say(Say("The folder ", "Der Ordner ") + shown +
        Say(" does not exist yet. Choose Save again to create it.",
            " existiert noch nicht. Wählen Sie erneut Speichern, um ihn anzulegen."));
    return -1;
  }
  pendingFolder_.clear();
  if (winfs::MkDir(folder)) return 1;
  say(Say("The folder ", "Der Ordner ") + shown + Say(" could not be made.", " konnte nicht angelegt werden."));
  return -1;
}

void FileDialog::refresh() {
  // The program's own paths ("C:\..."): where a drive lies on the disk is
  // no business of the person's.
  folderBox_->SetText(folder_);
  // True when ParentFolder returns its input, as for "C:\".
  const bool atRoot = ParentFolder(folder_) == folder_;
  std::vector<std::string> folders, files;
  folderTargets_.clear();
  if (!atRoot) {
    // Each pushed folder row gets its target at the same index, so folderActivated can map a row
    // straight to folderTargets_.
    folders.push_back("..");
    folderTargets_.push_back(ParentFolder(folder_));
  }
  std::vector<std::string> patterns;
  // A typed pattern overrides the chosen filter; with filterIndex_ 0 and no pattern the list stays
  // empty and MatchesAny passes every file.
  if (!typedPattern_.empty()) patterns = SplitPatterns(typedPattern_);
  else if (filterIndex_ >= 1) patterns = request_.filters[filterIndex_ - 1].patterns;
  for (const auto& e : winfs::ListFolder(folder_)) {
    // Names starting with '.' are skipped, which also keeps "." and ".." from the listing; the
    // ".." row is added above instead.
    if (e.name.empty() || e.name[0] == '.') continue;
    if (e.folder && atRoot && IsSystemFolder(folder_, e.name)) continue;
    if (e.folder) {
      folders.push_back(e.name);
      folderTargets_.push_back(CombinePath(folder_, e.name));
    } else if (MatchesAny(e.name, patterns)) {
      files.push_back(e.name);
    }
  }
  // At a drive's root the other drives are a step away, behind its own folders.
  if (atRoot)
    for (const std::string& drive : Drives()) {
      if (winfs::SameName(drive, folder_)) continue;
      folders.push_back(drive);
      folderTargets_.push_back(drive);
    }
  // SetItems clears each list's selection and scrolls it back to the top.
  folders_->SetItems(std::move(folders));
  files_->SetItems(std::move(files));
  type_->SetCaption(filterIndex_ >= 1 ? EscapeMnemonics(request_.filters[filterIndex_ - 1].description)
                                      : Say("All files", "Alle Dateien"));
  // With one filter or none there is nothing to choose, so the type button is disabled.
  type_->SetEnabled(request_.filters.size() > 1);
}

void FileDialog::folderActivated(int row) {
  if (row < 0 || row >= static_cast<int>(folderTargets_.size())) return;
  // The target is copied first because OpenFolder calls refresh, which clears folderTargets_ and
  // would leave a reference into it dangling.
  OpenFolder(std::string(folderTargets_[static_cast<size_t>(row)]));
}

void FileDialog::fileSelected(int row) {
  const auto& items = files_->Items();
  // Out-of-range rows, such as -1 for no selection, leave the name box as it is.
  if (row >= 0 && row < static_cast<int>(items.size())) name_->SetText(items[static_cast<size_t>(row)]);
}

void FileDialog::ChooseFilter(size_t index) {
  // Indices are 1-based; 0 or anything past the last filter is ignored.
  if (index < 1 || index > request_.filters.size()) return;
  status_->SetCaption("");
  filterIndex_ = index;
  // Dropping the typed pattern lets the chosen filter take effect in refresh.
  typedPattern_.clear();
  refresh();
}

void FileDialog::showFilterMenu() {
  forms::Menu menu;
  for (size_t i = 0; i < request_.filters.size(); ++i) {
    forms::Menu& item = menu.Add(EscapeMnemonics(request_.filters[i].description));
    // Menu positions are 0-based and filterIndex_ is 1-based, hence i + 1 both for the check mark
    // and for ChooseFilter.
    item.SetChecked(i + 1 == filterIndex_);
    item.Click.connectForSourceLife([this, i] { ChooseFilter(i + 1); });
  }
  RECT r{};
  win::GetWindowRect(type_->hWnd(), &r);
  // GetWindowRect gives screen coordinates, so the menu opens at the type button's bottom-left
  // corner.
  menu.Popup(hWnd(), POINT{r.left, r.bottom});
}

void FileDialog::Accept() {
  const std::string typed = text::Trim(name_->Text());
  if (typed.empty()) return;
  // A wildcard in the name part filters instead of choosing: e.g. "D:\pics\*.jpg" opens the text
  // before the name, keeps "*.jpg" as typedPattern_ and in the name box, and refreshes again
  // because OpenFolder refreshed before the pattern was set.
  if (HasWildcard(typed.substr(NameOffset(typed)))) {
    const size_t at = NameOffset(typed);
    if (at > 0) OpenFolder(typed.substr(0, at));
    typedPattern_ = typed.substr(at);
    name_->SetText(typedPattern_);
    refresh();
    return;
  }
  std::string full = CombinePath(folder_, typed);
  // A typed folder name opens that folder and empties the box instead of returning it.
  if (winfs::FolderExists(full)) {
    name_->SetText("");
    OpenFolder(full);
    return;
  }
  // ExtensionOffset equal to the length means no extension, so "report" with defExt "txt" becomes
  // "report.txt", while "report.doc" stays as it is.
  if (!request_.defExt.empty() && ExtensionOffset(full) == full.size()) full += "." + request_.defExt;
  if (!check(full)) return;
  // An existing file comes back spelled as on disk.
  if (winfs::FileExists(full)) full = CanonicalFolder(full);
  const std::string parent = ParentFolder(full);
  // The parent's on-disk spelling is used when it exists; otherwise the path goes back as typed,
  // which check lets through only when the flags do not require the folder.
  finish(winfs::FolderExists(parent) ? CombinePath(CanonicalFolder(parent), full.substr(NameOffset(full))) : full);
}

bool FileDialog::check(const std::string& path) {
  const std::string name = path.substr(NameOffset(path));
  const std::string parent = ParentFolder(path);
  // The name part must pass IsFileName and the whole path must fit kMaxPathLength before anything
  // on disk is looked at.
  if (!IsFileName(name) || path.size() > kMaxPathLength) {
    say(Say("The file name is not valid.", "Der Dateiname ist ungültig."));
    return false;
  }
  if (!winfs::FolderExists(parent)) {
    // 1 means the folder was just made and checking goes on; -1 means a message was already shown;
    // 0 turns a missing folder into an error only under OFN_PATHMUSTEXIST or OFN_FILEMUSTEXIST,
    // otherwise it passes.
    const int offered = offerFolder(parent);
    if (offered < 0) return false;
    if (offered == 0 && (request_.flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))) {
      say(Say("The folder ", "Der Ordner ") + parent + Say(" does not exist.", " existiert nicht."));
      return false;
    }
  }
  // File existence is required only when opening.
  if (!request_.save && (request_.flags & OFN_FILEMUSTEXIST) && !winfs::FileExists(path)) {
    say(name + Say(": file not found. Check the file name and try again.",
                   ": Datei nicht gefunden. Prüfen Sie den Dateinamen und versuchen Sie es erneut."));
    return false;
  }
  // The first Save on an existing file stores its path and warns; a second Save on the same path
  // passes. OpenFolder clears the stored path.
  if (request_.save && (request_.flags & OFN_OVERWRITEPROMPT) && winfs::FileExists(path) && pendingReplace_ != path) {
    pendingReplace_ = path;
    say(name + Say(" already exists. Choose Save again to replace it.",
                   " existiert bereits. Wählen Sie erneut Speichern, um sie zu ersetzen."));
    return false;
  }
  return true;
}

void FileDialog::finish(const std::string& path) {
  // The chosen filter goes back with the path so the caller knows which filter was in use.
  answer_ = FileAnswer{Outcome::Confirmed, path, filterIndex_};
  Hide();
}

void FileDialog::Cancel() {
  // Cancel leaves the default FileAnswer, the same as when nothing was chosen.
  answer_ = FileAnswer{};
  Hide();
}

void FileDialog::say(std::string text) {
  status_->SetCaption(std::move(text));
  // Each message comes with a beep.
  win::MessageBeep(0);
}

// Before Design there is no label, and the result is an empty string.
std::string FileDialog::StatusText() const { return status_ ? status_->Caption() : std::string(); }

}  // namespace commdlg
