/*
 * Checks the names an archive supplies before they reach the file system. File names and
 * sub-folder parts are refused for ".", "..", a colon or control characters. Sub-folders are split
 * on either separator, trimmed and handed to platform/fs's confined resolver below a root. Setup
 * ids, associations and program names are matched against fixed sets, the last two without regard
 * to case.
 */
#include "common/setup_archive/SafeNames.h"

#include "common/setup_archive/TextUtilities.h"
#include "platform/fs/Beneath.h"
#include "platform/text/Strings.h"

namespace pkstub {

namespace {

bool HasControl(std::string_view s) {
  // Bytes below 0x20 and DEL count; bytes from 0x80 up pass, so multi-byte UTF-8 is allowed.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool IsPlainPart(std::string_view part) {
  return part != "." && part != ".." && part.find(':') == std::string_view::npos && !HasControl(part);
}

bool SameText(std::string_view a, std::string_view b) { return text::UCase(a) == text::UCase(b); }

}  // namespace

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && IsPlainPart(name) && name.find_first_of("\\/") == std::string_view::npos;
}

bool IsRelativeSubFolder(std::string_view sub) {
  const std::string trimmed = text::Trim(sub);
  // "/x" is absolute here, "\\x" names another machine; one "\" means the macro's folder.
  if (trimmed.rfind("/", 0) == 0 || trimmed.rfind("\\\\", 0) == 0) return false;
  size_t start = 0;
  // The loop runs one past the end so the last part is checked too, and empty parts from a leading
  // or doubled separator are allowed. For a\..\b the part ".." is refused, and because parts are
  // trimmed, " .. " is refused as well.
  for (size_t i = 0; i <= sub.size(); ++i) {
    if (i < sub.size() && sub[i] != '\\' && sub[i] != '/') continue;
    const std::string part = text::Trim(sub.substr(start, i - start));
    if (!part.empty() && !IsPlainPart(part)) return false;
    start = i + 1;
  }
  return true;
}

namespace {
// The sub-folder as a name relative to its root ("" for the root itself),
// or none; then its parts as the confined resolver checks them ("."
// dropped), given the resolver for that root.
template <class Resolve>
std::optional<std::vector<std::string>> PartsBelow(std::string_view subFolder, Resolve resolve) {
  if (!IsRelativeSubFolder(subFolder)) return std::nullopt;
  std::string sub = text::Trim(subFolder);
  // A lone "\" names the root itself; otherwise one leading "\" is dropped, so "\a" and "a" give
  // the same parts.
  if (sub == "\\") sub.clear();
  if (!sub.empty() && sub.front() == '\\') sub = text::Trim(sub.substr(1));
  if (sub.empty()) return std::vector<std::string>{};
  winfs::Beneath below = resolve(sub);
  if (!below.ok()) return std::nullopt;
  return std::move(below.parts);
}
}  // namespace

std::optional<std::vector<std::string>> FolderPartsBelow(std::string_view root, std::string_view subFolder) {
  return PartsBelow(subFolder, [&](const std::string& sub) { return winfs::ResolveBeneath(root, sub); });
}

std::optional<std::vector<std::string>> FolderPartsBelowLinux(const std::filesystem::path& linuxRoot,
                                                              std::string_view subFolder) {
  // A relative name (no drive; IsRelativeSubFolder refuses colons) is
  // resolved by ResolveBeneath beneath the root's Linux name alone.
  return PartsBelow(subFolder, [&](const std::string& sub) { return winfs::ResolveBeneathFolder(linuxRoot, sub); });
}

std::string JoinFolder(std::string_view root, const std::vector<std::string>& parts) {
  std::string folder(root);
  for (const std::string& part : parts) {
    // A separator is added only when the text so far is not empty and lacks one: root "C:\" with
    // {"a","b"} gives "C:\a\b", and an empty root gives "a\b".
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    folder += part;
  }
  return folder;
}

std::optional<std::string> FolderBelow(std::string_view root, std::string_view subFolder) {
  const auto parts = FolderPartsBelow(root, subFolder);
  if (!parts) return std::nullopt;
  return JoinFolder(root, *parts);
}

bool IsPlainSetupId(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

bool IsOwnAssociation(std::string_view extension, std::string_view className) {
  auto own = [](std::string_view s) { return SameText(s, "ZUV") || SameText(s, "emo"); };
  // Each side may be either value, so extension "emo" with class "ZUV" passes as well.
  return own(extension) && own(className);
}

bool IsOwnProgram(std::string_view name) { return SameText(name, "zimview.exe"); }

}  // namespace pkstub
