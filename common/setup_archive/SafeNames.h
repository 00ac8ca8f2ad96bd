// What an archive may name: member file names and sub-folders that stay
// below their folder, setup identifiers fit for paths and registry keys, and
// the registry rows an archive may ask for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pkstub {

// One plain file name: not empty, not "." or "..", no separator, no drive
// colon, no NUL or control character.
bool IsPlainFileName(std::string_view name);

// A sub-folder below a macro's folder: "\"- or "/"-separated plain names,
// with one optional leading "\" (not "/", not "\\").
bool IsRelativeSubFolder(std::string_view subFolder);

// The folder `subFolder` names below `root`, as the install engine composes
// it (trimmed, one leading "\" dropped, a lone "\" for the root itself, its
// parts as platform/fs's confined resolver checks them, joined with "\");
// empty when the sub-folder would leave the root.
std::optional<std::string> FolderBelow(std::string_view root, std::string_view subFolder);
// The same folder as its parts below `root` (none for the root itself).
std::optional<std::vector<std::string>> FolderPartsBelow(std::string_view root, std::string_view subFolder);
// The same with the root's Linux name at hand (winfs::ToLinux of `root`),
// for a caller that checks many sub-folders of one root: the root is
// mapped once, not for each.
std::optional<std::vector<std::string>> FolderPartsBelowLinux(const std::filesystem::path& linuxRoot,
                                                              std::string_view subFolder);
// `root` and `parts` joined with "\".
std::string JoinFolder(std::string_view root, const std::vector<std::string>& parts);

// Letters, digits, "-" and "_" only (and not empty).
bool IsPlainSetupId(std::string_view setupID);

// The association an archive may write: the product's own file types and
// classes ("ZUV", "emo"), compared without regard to case.
bool IsOwnAssociation(std::string_view extension, std::string_view className);
// The programs an archive may register under App Paths.
bool IsOwnProgram(std::string_view name);

}  // namespace pkstub
