// The file, folder and drive lists: list boxes filled from the file system.
// FileListBox lists the files of Path matching Pattern (several patterns
// separated by ";", matched without regard to case), sorted by name;
// DirListBox lists the sub-folders of Path as full paths, sorted;
// DriveListBox offers the drive letters in use.
#pragma once

#include <string>

#include "platform/forms/ComboBox.h"
#include "platform/forms/ListBox.h"

namespace forms {

class FileListBox : public ListBox {
 public:
  std::string TypeName() const override { return "FileListBox"; }
  const std::string& Path() const { return path_; }
  void SetPath(std::string p);
  const std::string& Pattern() const { return pattern_; }
  void SetPattern(std::string p);
  // The selected file's name, empty for none.
  std::string FileName() const { return Text(); }
  void Refresh();

  Event<> PathChange;
  Event<> PatternChange;

 private:
  std::string path_;
  std::string pattern_ = "*.*";
};

class DirListBox : public ListBox {
 public:
  std::string TypeName() const override { return "DirListBox"; }
  const std::string& Path() const { return path_; }
  void SetPath(std::string p);
  void Refresh();

  Event<> Change;

 private:
  std::string path_;
};

// A drop-down list: the field shows the current drive whole, the list the
// drives in use. Change follows SetDrive and a drive chosen from the list.
class DriveListBox : public ComboBox {
 public:
  DriveListBox() { SetStyle(vbComboDropdownList); }
  std::string TypeName() const override { return "DriveListBox"; }
  const std::string& Drive() const { return drive_; }
  void SetDrive(std::string d);
  void Refresh();

  Event<> Change;

 protected:
  void OnSited() override { Refresh(); }
  void OnSelected() override;

 private:
  // The current drive's item selected, without a Change of its own.
  void Show();

  std::string drive_ = "c:";
  bool showing_ = false;
};

// Wildcard match of a file name against one or more patterns ("*.thn;*.bmp"),
// without regard to case; "*.*" matches names without a point too.
bool MatchesPattern(std::string_view name, std::string_view patterns);

}  // namespace forms
