// Windows-style paths ("C:\A\B", "\" or "/" as separators) mapped to Linux
// paths in one place. Drive letters map through DriveRoot; a path that begins
// with a separator is a Linux absolute path; anything else stays relative to
// the current folder. "." and ".." are resolved and never climb above a root.
//
// These calls are NO boundary: they serve names that the program or the user
// chose. A name from a file, a page, the network or saved settings goes
// through ResolveBeneath or ResolvePrivate (Beneath.h) instead.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace winfs {

// The mapping alone, name for name; empty for a name holding a NUL, or when
// the user base cannot be had.
std::filesystem::path ToLinux(std::string_view winPath);

// The mapping, then each part of the path that does not exist under its exact
// name is looked up without regard to case in its folder; parts that match
// nothing keep the given name (so new files get the name asked for).
std::filesystem::path Resolve(std::string_view winPath);

// A Linux path as the program's Windows-style text: under a drive's folder it
// gets that letter (the deepest match wins), else "Z:" for the Linux root.
// Relative paths only change their separators.
std::string ToWindows(const std::filesystem::path& linuxPath);

// A name as a person reads it: a local file's full Linux path (whether it was
// written "C:\...", "Z:\..." or "/..."), an address ("scheme://...") as it
// stands.
std::string ShownPath(std::string_view name);

// Case-insensitive comparison of two names, as the lookup uses it.
bool SameName(std::string_view a, std::string_view b);

}  // namespace winfs
