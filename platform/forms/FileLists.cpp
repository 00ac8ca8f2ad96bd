/*
 * Fills three list controls from the file system and matches file names against wildcard patterns.
 * FileListBox and DirListBox rebuild their items from winfs::ListFolder at each Refresh, keeping
 * matching files or folders joined to the path. DriveListBox keeps drive_ and the selected item in
 * step. Each setter refreshes or reselects first and raises its change event after, so handlers
 * see the new items.
 */
#include "platform/forms/FileLists.h"

#include <filesystem>

#include "platform/automation/Dispatch.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/text/Strings.h"

namespace forms {

namespace {

// Matches one folded pattern: '?' takes any one character and '*' takes any run. On a mismatch
// after a star, the star takes one more character and matching resumes behind it. Example: for
// "ab.thn" against "*.thn", '.' fails on 'a' and 'b', so mark moves to 2 and the rest matches.
bool MatchOne(std::string_view name, std::string_view pat) {
  // Both forms match at once; without this, "*.*" would demand a point in the name.
  if (pat == "*.*" || pat == "*") return true;
  // Iterative wildcard match with backtracking on the last star.
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || pat[p] == name[n])) {
      ++n, ++p;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  // True only when the whole pattern is used up, with trailing stars taken as empty.
  return p == pat.size();
}

// Adds a backslash unless the folder already ends in a separator, so "c:\" with "x" gives "c:\x".
// An empty folder gives the name alone.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

}  // namespace

// Pieces are trimmed and folded, and empty ones are skipped, so "*.thn; ;*.bmp" tries two
// patterns. Running while start <= size also tries the piece after the last ';'.
bool MatchesPattern(std::string_view name, std::string_view patterns) {
  const std::string folded = automation::foldName(name);
  size_t start = 0;
  while (start <= patterns.size()) {
    const size_t end = std::min(patterns.find(';', start), patterns.size());
    const std::string pat = automation::foldName(text::Trim(patterns.substr(start, end - start)));
    if (!pat.empty() && MatchOne(folded, pat)) return true;
    start = end + 1;
  }
  return false;
}

// Refreshes and raises PathChange even when the path is unchanged.
void FileListBox::SetPath(std::string p) {
  path_ = std::move(p);
  Refresh();
  PathChange();
}

void FileListBox::SetPattern(std::string p) {
  pattern_ = p.empty() ? std::string("*.*") : std::move(p);
  Refresh();
  PatternChange();
}

void FileListBox::Refresh() {
  Clear();
  for (const auto& e : winfs::ListFolder(path_))
    if (!e.folder && MatchesPattern(e.name, pattern_)) items_.Add(e.name);
  Invalidate();
}

void DirListBox::SetPath(std::string p) {
  // Setting the same path again neither refreshes nor raises Change.
  if (p == path_) return;
  path_ = std::move(p);
  Refresh();
  Change();
}

void DirListBox::Refresh() {
  Clear();
  for (const auto& e : winfs::ListFolder(path_))
    if (e.folder) items_.Add(Join(path_, e.name));
  Invalidate();
}

void DriveListBox::SetDrive(std::string d) {
  if (d.empty()) return;
  // Only the first character counts: "D:\data" gives "d:".
  drive_ = text::LCase(d.substr(0, 1)) + ":";
  Show();
  Change();
}

void DriveListBox::Refresh() {
  Clear();
  for (char c = 'a'; c <= 'z'; ++c) {
    std::error_code ec;
    // c: is always listed; another letter is listed only when its root is a directory. The
    // error_code keeps a missing drive from throwing.
    if (c == 'c' || std::filesystem::is_directory(winfs::DriveRoot(text::AsciiUpper(c)), ec))
      items_.Add(std::string(1, c) + ":");
  }
  Show();
  Invalidate();
}

void DriveListBox::Show() {
  // Tells OnSelected that this selection comes from code, so it raises no second Change.
  showing_ = true;
  SetListIndex(items_.Find(drive_));
  showing_ = false;
}

void DriveListBox::OnSelected() {
  ComboBox::OnSelected();
  if (showing_ || ListIndex() < 0 || items_.Text(ListIndex()) == drive_) return;
  drive_ = items_.Text(ListIndex());
  Change();
}

}  // namespace forms
