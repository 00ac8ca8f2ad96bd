// Our own open and save dialog: the folder in view, its sub-folders and the
// files that pass the chosen filter, a name box, a filter choice and a button
// that makes a new folder. It
// checks what the request's flags ask for (the folder or the file must
// exist, an existing file is replaced only when confirmed) before it ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/commdlg/ListPane.h"
#include "platform/commdlg/Provider.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"

namespace commdlg {

class FileDialog final : public forms::Form {
 public:
  explicit FileDialog(FileRequest request);

  // Loads the dialog, shows it modally and tells what the user did.
  FileAnswer Run();

  // ---- what the user does (also for scripted answers) ----
  // The button that confirms: opens a typed folder, filters by a typed
  // pattern, or checks the typed name and ends the dialog with it.
  void Accept();
  void Cancel();
  void OpenFolder(const std::string& path);
  // The New folder button: asks for the name, makes the folder and opens it.
  void NewFolder();
  // Filter by position, from 1.
  void ChooseFilter(size_t index);

  // ---- state ----
  const std::string& Folder() const { return folder_; }  // the program's path text ("C:\\...")
  size_t FilterIndex() const { return filterIndex_; }
  const std::shared_ptr<forms::TextBox>& LookIn() const { return folderBox_; }
  const std::shared_ptr<ListPane>& FolderList() const { return folders_; }
  const std::shared_ptr<ListPane>& FileList() const { return files_; }
  const std::shared_ptr<forms::TextBox>& NameBox() const { return name_; }
  const std::shared_ptr<forms::CommandButton>& OkButton() const { return ok_; }
  const std::shared_ptr<forms::CommandButton>& UpButton() const { return up_; }
  const std::shared_ptr<forms::CommandButton>& NewFolderButton() const { return newFolder_; }
  const std::shared_ptr<forms::CommandButton>& CancelButton() const { return cancel_; }
  const std::shared_ptr<forms::CommandButton>& TypeButton() const { return type_; }
  std::string StatusText() const;

 protected:
  void Design() override;

 private:
  void startFolder();
  void refresh();
  void folderActivated(int row);
  void fileSelected(int row);
  void showFilterMenu();
  bool check(const std::string& path);
  int offerFolder(const std::string& folder);
  void finish(const std::string& path);
  void say(std::string text);

  FileRequest request_;
  FileAnswer answer_;
  std::string folder_;
  std::vector<std::string> folderTargets_;  // what each row of the folder list opens
  size_t filterIndex_ = 0;
  std::string typedPattern_;
  std::string pendingReplace_;
  std::string pendingFolder_;  // asked to be made by the next Save
  std::shared_ptr<forms::TextBox> folderBox_, name_;
  std::shared_ptr<ListPane> folders_, files_;
  std::shared_ptr<forms::CommandButton> up_, newFolder_, type_, ok_, cancel_;
  std::shared_ptr<forms::Label> status_;
};

}  // namespace commdlg
