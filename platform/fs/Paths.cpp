/*
 * Maps Windows-style names to Linux paths and back. ToLinux splits at either separator,
 * normalises, and puts the parts under the drive's root from UsedDriveRoot (which may make that
 * folder), under "/" for a leading separator, or nowhere for a relative name. Resolve starts from
 * that mapping and replaces missing parts with matches found without regard to case. ToWindows
 * reverses the drive mapping by comparing parts with each letter's DriveRoot, and ShownPath uses
 * Resolve for display.
 */
#include "platform/fs/Paths.h"

#include <algorithm>
#include <vector>

#include "platform/fs/Folders.h"
#include "platform/fs/Internal.h"
#include "platform/net/Scheme.h"
#include "platform/text/Strings.h"

namespace winfs {
namespace stdfs = std::filesystem;

namespace detail {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::vector<std::string> Split(std::string_view s) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop runs one step past the end so that the last part is kept: "\a\\b" gives ["a", "b"],
  // with no empty parts.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '/' && s[i] != '\\') continue;
    if (i > start) parts.emplace_back(s.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

std::vector<std::string> Normalise(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      // A ".." with nothing before it is dropped, so ["..", "x"] becomes ["x"].
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace detail

namespace {
using detail::IsDriveLetter;
using detail::Normalise;
using detail::Split;

std::vector<std::string> Components(const stdfs::path& p) {
  return Normalise(Split(p.generic_string()));
}

bool Exists(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::exists(stdfs::symlink_status(p, ec));
}

// The entry of `dir` named like `name` without regard to case; real entries
// before links, then the first in byte order, so that the choice is stable.
std::optional<std::string> FindFolded(const stdfs::path& dir, const std::string& name) {
  std::error_code ec;
  // An empty folder stands for the current folder, which is where a relative path's walk in
  // Resolve starts.
  stdfs::directory_iterator it(dir.empty() ? stdfs::path(".") : dir, ec);
  std::optional<std::string> best;
  bool bestIsLink = true;
  std::string folded = text::LCase(name);
  for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (text::LCase(entry) != folded) continue;
    std::error_code ec2;
    const bool link = it->is_symlink(ec2);
    // Real entries beat links, and among entries of the same kind the smaller name in byte order
    // wins.
    if (best && (link > bestIsLink || (link == bestIsLink && entry > *best))) continue;
    best = entry;
    bestIsLink = link;
  }
  return best;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) { return text::LCase(a) == text::LCase(b); }

stdfs::path ToLinux(std::string_view winPath) {
  // A NUL would end the name early for the system calls: no such file.
  if (winPath.find('\0') != std::string_view::npos) return {};
  stdfs::path root;
  std::string_view rest = winPath;
  // Anything after "C:" counts as beneath the drive root, so "C:foo" maps like "C:\foo".
  if (winPath.size() >= 2 && IsDriveLetter(winPath[0]) && winPath[1] == ':') {
    root = UsedDriveRoot(winPath[0]);
    if (root.empty()) return {};  // no user base: nothing, rather than a relative name
    rest = winPath.substr(2);
  } else if (!winPath.empty() && (winPath[0] == '/' || winPath[0] == '\\')) {
    root = "/";
  } else {
    stdfs::path rel;
    // Relative names are normalised too and can never climb out of the current folder: "..\x"
    // becomes "x".
    for (const auto& p : Normalise(Split(winPath))) rel /= p;
    return rel;
  }
  for (const auto& p : Normalise(Split(rest))) root /= p;
  return root;
}

stdfs::path Resolve(std::string_view winPath) {
  stdfs::path mapped = ToLinux(winPath);
  // A path that already exists needs no folder listing.
  if (Exists(mapped)) return mapped;
  stdfs::path cur = mapped.root_path();
  const stdfs::path rel = mapped.relative_path();
  std::vector<stdfs::path> parts(rel.begin(), rel.end());
  for (size_t i = 0; i < parts.size(); ++i) {
    stdfs::path next = cur / parts[i];
    if (Exists(next)) {
      cur = std::move(next);
      continue;
    }
    auto found = FindFolded(cur, parts[i].string());
    // Once a part is missing, nothing beneath it can exist, so the rest keep their given names.
    if (!found) {
      for (; i < parts.size(); ++i) cur /= parts[i];
      return cur;
    }
    cur /= *found;
  }
  return cur;
}

std::string ToWindows(const stdfs::path& linuxPath) {
  std::string generic = linuxPath.generic_string();
  if (!linuxPath.is_absolute()) {
    std::replace(generic.begin(), generic.end(), '/', '\\');
    return generic;
  }
  std::vector<std::string> parts = Components(linuxPath);
  char letter = 'Z';
  size_t depth = 0;
  // Z is left out here and is only the fallback. Only a strictly deeper root replaces a match, so
  // on a tie the earlier letter stays, and letters with an empty root never match.
  for (char l = 'A'; l < 'Z'; ++l) {
    std::vector<std::string> root = Components(DriveRoot(l));
    if (root.size() <= depth || root.size() > parts.size()) continue;
    if (!std::equal(root.begin(), root.end(), parts.begin())) continue;
    letter = l;
    depth = root.size();
  }
  std::string out{letter, ':', '\\'};
  for (size_t i = depth; i < parts.size(); ++i) {
    if (i > depth) out += '\\';
    out += parts[i];
  }
  return out;
}

std::string ShownPath(std::string_view name) {
  if (!net::UrlScheme(name).empty()) return std::string(name);
  const stdfs::path local = Resolve(name);
  // A name that cannot be mapped, because it holds a NUL or there is no user base, is shown as
  // given.
  if (local.empty()) return std::string(name);
  std::error_code ec;
  const stdfs::path full = stdfs::absolute(local, ec);
  return (ec ? local : full).lexically_normal().string();
}

}  // namespace winfs
