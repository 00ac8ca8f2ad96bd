// Shortcuts as desktop entries: a program shortcut is an application entry
// that starts its target with an argument vector, an Internet link a link
// entry. The folders of the shell are the user's XDG folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace winshell {

// Where the user's menu entries live: $XDG_DATA_HOME/applications (or
// ~/.local/share/applications); inside the user base when KV_USER_BASE is
// set or in test runs, so private installs stay private.
std::filesystem::path ApplicationsFolder();
// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else
// ~/Desktop; inside the user base as above.
std::filesystem::path DesktopFolder();

// Extension of a shortcut file.
inline constexpr const char* kShortcutExtension = ".desktop";

struct ShellLink {
  std::string name;         // shown name
  std::filesystem::path target;  // program (application entries)
  std::vector<std::string> arguments;
  std::filesystem::path workingDirectory;
  std::filesystem::path icon;
  std::string description;
  std::string url;          // non-empty: a link entry to this address
};

// Writes the entry to `file` (replacing a file of that name, not following
// a link there); executable, as desktops want trusted launchers to be.
bool SaveShellLink(const ShellLink& link, const std::filesystem::path& file);

// The Exec value for a program and its arguments, quoted so that each
// argument arrives as it is (desktop entry quoting, "%" doubled).
std::string DesktopExec(const std::filesystem::path& program, const std::vector<std::string>& args);

// One argument of an Exec value, quoted where it holds a reserved character
// (always with `alwaysQuote`), "%" doubled.
std::string ExecArgument(std::string_view a, bool alwaysQuote = false);

// A value of the desktop entry's string type: one line, "\" escaped.
std::string EntryValue(std::string_view s);

}  // namespace winshell
