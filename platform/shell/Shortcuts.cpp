/*
 * Finds the user's menu and desktop folders and writes desktop entries for shortcuts. When
 * KV_USER_BASE is set or KV_TEST is "1", both folders sit inside the user base; otherwise they
 * come from the XDG variables and user-dirs.dirs. A program shortcut's Exec line is built in two
 * layers: ExecArgument quotes each argument by the Exec rules, then EntryValue escapes the whole
 * line for the string type, so a backslash in an argument ends up doubled twice.
 */
#include "platform/shell/Shortcuts.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"

namespace winshell {

namespace stdfs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool Private() { return !Env("KV_USER_BASE").empty() || Env("KV_TEST") == "1"; }

stdfs::path Home() { return Env("HOME"); }

// XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs.
stdfs::path UserDirsDesktop() {
  const stdfs::path config = winfs::XdgFolder("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=\"";
  while (std::getline(in, line)) {
    // Only lines of the form XDG_DESKTOP_DIR="..." count; a value that neither starts with $HOME
    // nor is absolute is skipped, and without a match DesktopFolder falls back to ~/Desktop.
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    if (v.rfind("$HOME", 0) == 0) return Home().string() + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return {};
}

}  // namespace

stdfs::path ApplicationsFolder() {
  if (Private()) return winfs::UserBase() / "applications";
  const stdfs::path data = winfs::XdgFolder("XDG_DATA_HOME", ".local/share");
  return data.empty() ? stdfs::path() : data / "applications";
}

stdfs::path DesktopFolder() {
  if (Private()) return winfs::UserBase() / "Desktop";
  stdfs::path d = UserDirsDesktop();
  return d.empty() ? Home() / "Desktop" : d;
}

// A value of the desktop entry's string type: one line, "\" escaped.
std::string EntryValue(std::string_view s) {
  std::string out;
  // Tabs and line ends become their escapes, and other control characters become spaces, so the
  // value stays on one line.
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20) out += ' ';
    else out += c;
  }
  return out;
}

std::string ExecArgument(std::string_view a, bool alwaysQuote) {
  std::string escaped;
  // An empty argument is quoted, as "", so it still arrives as one argument.
  bool quote = alwaysQuote || a.empty();
  for (char c : a) {
    if (c == '%') {
      escaped += "%%";
      continue;
    }
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`=").find(c) != std::string_view::npos) quote = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return quote ? "\"" + escaped + "\"" : escaped;
}

std::string DesktopExec(const stdfs::path& program, const std::vector<std::string>& args) {
  std::string exec = ExecArgument(program.string());
  for (const auto& a : args) exec += " " + ExecArgument(a);
  return exec;
}

bool SaveShellLink(const ShellLink& link, const stdfs::path& file) {
  std::string text = "[Desktop Entry]\n";
  text += "Version=1.0\n";
  text += "Name=" + EntryValue(link.name) + "\n";
  if (!link.description.empty()) text += "Comment=" + EntryValue(link.description) + "\n";
  if (!link.url.empty()) {
    text += "Type=Link\n";
    text += "URL=" + EntryValue(link.url) + "\n";
  } else {
    text += "Type=Application\n";
    text += "Exec=" + EntryValue(DesktopExec(link.target, link.arguments)) + "\n";
    if (!link.workingDirectory.empty()) text += "Path=" + EntryValue(link.workingDirectory.string()) + "\n";
    if (!link.icon.empty()) text += "Icon=" + EntryValue(link.icon.string()) + "\n";
    text += "Terminal=false\n";
  }
  // WriteFileBytes writes a temporary file and renames it over the name.
  if (!winfs::WriteFileBytes(winfs::ToWindows(stdfs::absolute(file)), text)) return false;
  // The mode is set after the file is written, so a failing chmod reports failure although the
  // entry is already in place.
  return ::chmod(file.c_str(), 0755) == 0;
}

}  // namespace winshell
