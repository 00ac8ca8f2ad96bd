/*
 * Handles Windows-style path text by string scanning alone, with either slash as a separator. Only
 * CanonicalFolder reaches the disk, through winfs. RootLength is the shared base: it decides
 * whether a path is absolute and where ParentFolder must stop cutting.
 */
#include "platform/commdlg/WinPath.h"

#include <cctype>

#include "platform/fs/Paths.h"

namespace commdlg {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

// Length of the root part: "C:\" (3), "C:" (2), "\" (1), or 0.
size_t RootLength(std::string_view p) {
  // A drive with no separator after it, as in "C:x", counts 2, so IsAbsolutePath holds for it too.
  if (HasDrive(p)) return p.size() >= 3 && IsSeparator(p[2]) ? 3 : 2;
  return !p.empty() && IsSeparator(p[0]) ? 1 : 0;
}

}  // namespace

bool IsAbsolutePath(std::string_view path) { return RootLength(path) > 0; }

std::string CombinePath(std::string_view folder, std::string_view name) {
  if (IsAbsolutePath(name) || folder.empty()) return std::string(name);
  std::string out(folder);
  if (!IsSeparator(out.back())) out += '\\';
  out += name;
  return out;
}

std::string ParentFolder(std::string_view path) {
  const size_t root = RootLength(path);
  size_t end = path.size();
  while (end > root && IsSeparator(path[end - 1])) --end;
  size_t cut = end;
  while (cut > root && !IsSeparator(path[cut - 1])) --cut;
  // No part is left above the name. "C:\a" gives "C:\", "C:a" gives "C:\" through the
  // two-character case, "\" stays "\", and a rootless "a" comes back whole because end is used.
  if (cut <= root) {
    if (root == 2) return std::string(path.substr(0, 2)) + "\\";
    return std::string(path.substr(0, root ? root : end));
  }
  while (cut > root && IsSeparator(path[cut - 1])) --cut;
  // Separators before the last part are dropped as well: "C:\A\\b" cuts back to index 4 and gives
  // "C:\A".
  return std::string(path.substr(0, cut));
}

size_t NameOffset(std::string_view path) {
  const size_t sep = path.find_last_of("\\/");
  if (sep != std::string_view::npos) return sep + 1;
  // Without a separator, the name starts after the drive, so "C:a.txt" gives 2 and "a.txt" gives
  // 0.
  return HasDrive(path) ? 2 : 0;
}

size_t ExtensionOffset(std::string_view path) {
  const size_t name = NameOffset(path);
  const size_t dot = path.find_last_of('.');
  // A dot in a folder part does not count. For "C:\a.b\c" the dot at 4 lies before the name offset
  // 7, so the length 8 comes back. For "b.zuv" the result is 2.
  return dot != std::string_view::npos && dot >= name ? dot + 1 : path.size();
}

std::string CanonicalFolder(std::string_view path) {
  if (path.empty()) return {};
  return winfs::ToWindows(winfs::Resolve(path));
}

bool IsFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::string_view("<>:\"|*?\\/").find(static_cast<char>(c)) != std::string_view::npos) return false;
  return true;
}

}  // namespace commdlg
