/*
 * Turns one folder of the catalogue tree into the browser's item list, with the path, wildcard and
 * caption helpers it needs. List normalises the folder with FullPath, adds a back item from
 * ParentFolder unless IsRoot matches, then the sub-folders and one item per thumbnail, each paired
 * with its catalogue file and checked for length. The helpers keep no state.
 */
#include "controls/panels/TOMListing.h"

#include <filesystem>

#include "controls/services/Mod_Global.h"
#include "platform/fs/Files.h"
#include "platform/fs/Paths.h"
#include "platform/text/Ansi.h"
#include "platform/text/Strings.h"

namespace kevor::TOMListing {
namespace {

using Mod_Global::AddBackslash;

bool Hidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

// A drag text ends its kind word at the first "|", so a path holding one
// would reach the view cut short; Windows names never hold one anyway.
bool Listed(std::string_view name) { return !Hidden(name) && name.find('|') == std::string_view::npos; }

bool HasDrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Wildcard match on characters; `*` may match nothing.
bool Match(std::u32string_view s, std::u32string_view p) {
  // Backtracking match: star holds the last "*" and mark the text position it began at; on a
  // mismatch the star takes one more character and matching resumes just after it. Example: for
  // "AB.THN" against "*.THN" the "." fails at A and at B, so the star absorbs both and the rest
  // matches.
  size_t si = 0, pi = 0, star = std::u32string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == s[si])) {
      ++si, ++pi;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      mark = si;
    } else if (star != std::u32string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  // Trailing stars match the empty rest, so "ABC" matches "ABC*".
  return pi == p.size();
}

}  // namespace

std::string FullPath(std::string_view folder) {
  std::string p = text::Replace(folder, "/", "\\");
  std::string prefix;
  std::string_view rest = p;
  if (HasDrive(rest)) {
    prefix = text::UCase(rest.substr(0, 2));
    // Only the drive letter is upper-cased, and a drive with no "\" after it ("C:foo") is still
    // treated as rooted, giving "C:\foo".
    rest.remove_prefix(2);
  } else if (rest.empty() || rest.front() != '\\') {
    std::error_code ec;
    const std::string base = winfs::ToWindows(std::filesystem::current_path(ec));
    // Without a usable current folder the relative text comes back as given, with "/" already made
    // "\"; otherwise the recursion ends, because the joined path starts with a drive.
    if (ec || !HasDrive(base)) return std::string(rest);  // no current folder to start from
    return FullPath(AddBackslash(base) + std::string(rest));
  }
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    size_t sep = rest.find('\\');
    std::string_view part = rest.substr(0, sep);
    rest.remove_prefix(sep == std::string_view::npos ? rest.size() : sep + 1);
    if (part.empty() || part == ".") continue;
    // Example: "C:/db/../x" becomes "C:\x"; a ".." at the root is dropped, so "C:\.." gives "C:\".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out = prefix;
  for (std::string_view part : parts) out += "\\" + std::string(part);
  return parts.empty() ? out + "\\" : out;
}

std::string ParentFolder(std::string_view fullPath) {
  // Appending ".." lets FullPath do the work: "C:\DB\TEXTURES" gives "C:\DB".
  return FullPath(AddBackslash(fullPath) + "..");
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Through Match, "*.*" would need a dot in the name.
  if (pattern == "*.*") return true;
  return Match(text::ToU32(text::UCase(name)), text::ToU32(text::UCase(pattern)));
}

std::vector<std::string> FileNames(std::string_view folder, std::string_view pattern) {
  std::vector<std::string> out;
  for (const winfs::FolderEntry& e : winfs::ListFolder(folder))
    if (!e.folder && Listed(e.name) && MatchesPattern(e.name, pattern)) out.push_back(e.name);
  return out;
}

std::vector<std::string> SubFolders(std::string_view folder) {
  std::vector<std::string> out;
  // Sub-folder paths are built on FullPath of the folder, so they are full even when a relative
  // folder is listed.
  const std::string base = AddBackslash(FullPath(folder));
  for (const winfs::FolderEntry& e : winfs::ListFolder(folder))
    if (e.folder && Listed(e.name)) out.push_back(base + e.name);
  return out;
}

std::string CatalogueFile(std::string_view thumbnailPath, int32_t tomMode) {
  // Example: "C:\DB\dielen.thn" gives "C:\DB\dielen.BMP" in mode 0.
  return text::Left(thumbnailPath, text::Len(thumbnailPath) - 3) + (tomMode == 0 ? "BMP" : "DMO");
}

std::string FolderCaption(std::string_view folderPath) {
  return Mod_Global::ProperCase(text::UCase(Mod_Global::PathFileName(folderPath)));
}

std::string FileCaption(std::string_view fileName) {
  return Mod_Global::ProperCase(text::UCase(text::Left(fileName, text::Len(fileName) - 4)));
}

std::string BackCaption(int32_t languageCode) { return languageCode == 1 ? "Back" : "Zurück"; }

bool IsRoot(std::string_view folder, std::string_view rootFolder) {
  return text::UCase(folder) == text::UCase(rootFolder);
}

std::vector<Item> List(std::string_view folder, std::string_view rootFolder, int32_t tomMode,
                       int32_t languageCode) {
  std::vector<Item> items;
  const std::string full = FullPath(folder);
  // The root test uses the folder as passed, not its FullPath, so it only matches when spelled
  // like rootFolder.
  if (!IsRoot(folder, rootFolder))
    items.push_back({kBack, ParentFolder(full), BackCaption(languageCode), {}, false});
  for (std::string& sub : SubFolders(full)) {
    std::string caption = FolderCaption(sub);
    items.push_back({kFolder, std::move(sub), std::move(caption), {}, false});
  }
  for (const std::string& name : FileNames(full, kThumbnailPattern)) {
    Item item;
    item.thumbnail = AddBackslash(full) + name;
    item.caption = FileCaption(name);
    item.path = CatalogueFile(item.thumbnail, tomMode);
    const auto length = winfs::FileLen(item.path);
    // No length (a missing or unreadable catalogue file) and an empty file both mark the item; it
    // is listed either way.
    item.marked = !length || *length < 1;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace kevor::TOMListing
