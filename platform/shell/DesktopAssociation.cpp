#include "platform/shell/DesktopAssociation.h"

#include <cstdlib>

#include "platform/fs/Files.h"
#include "platform/shell/Shortcuts.h"

namespace shellapi {

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A file name of its own: no folder part, no line break, not "." or "..".
bool PlainName(std::string_view s) {
  return !s.empty() && s != "." && s != ".." && s.find_first_of("/\r\n") == std::string_view::npos;
}

std::string XmlEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Written only when the content changed, through the atomic write of
// platform/fs: a temporary file of a fresh name (never a planted link) is
// renamed over the entry.
bool WriteIfChanged(const std::filesystem::path& p, const std::string& content) {
  if (winfs::ReadFileBytes(p.string()) == content) return true;
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  return winfs::WriteFileBytes(p.string(), content);
}

}  // namespace

std::filesystem::path DataHome() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return x;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return {};  // never a folder relative to the current one
  return std::filesystem::path(home) / ".local" / "share";
}

std::string DesktopExecLine(const std::filesystem::path& program) {
  return winshell::EntryValue(winshell::ExecArgument(program.string(), true) + " %u");
}

std::filesystem::path IconFile(const std::filesystem::path& dataHome, const std::string& icon) {
  return dataHome / "icons" / "hicolor" / "scalable" / "apps" / (icon + ".svg");
}

bool RemoveDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome) {
  if (!PlainName(a.id) || (!a.icon.empty() && !PlainName(a.icon))) return false;
  const auto base = dataHome.empty() ? DataHome() : dataHome;
  if (!base.is_absolute()) return false;
  const auto entry = base / "applications" / (a.id + ".desktop");
  const auto text = winfs::ReadFileBytes(entry.string());
  if (!text || text->find("\nExec=" + DesktopExecLine(a.program) + "\n") == std::string::npos) return true;
  std::error_code ec;
  bool ok = true;
  for (const auto& f : {entry, base / "mime" / "packages" / (a.id + ".xml")})
    ok = (std::filesystem::remove(f, ec), !ec) && ok;
  if (!a.icon.empty()) ok = (std::filesystem::remove(IconFile(base, a.icon), ec), !ec) && ok;
  return ok;
}

bool WriteDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome) {
  const std::string program = a.program.string();
  if (!a.program.is_absolute() || HasLineBreak(program) || HasLineBreak(a.name) || HasLineBreak(a.mimeType) ||
      HasLineBreak(a.mimeComment) || !PlainName(a.id) || (!a.icon.empty() && !PlainName(a.icon)) ||
      (!a.windowClass.empty() && !PlainName(a.windowClass)))
    return false;
  const auto base = dataHome.empty() ? DataHome() : dataHome;
  if (!base.is_absolute()) return false;

  std::string mimeTypes = a.mimeType + ";";
  for (const auto& s : a.schemes) mimeTypes += "x-scheme-handler/" + s + ";";
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += "Name=" + winshell::EntryValue(a.name) + "\n";
  entry += "Exec=" + DesktopExecLine(a.program) + "\n";
  entry += "MimeType=" + mimeTypes + "\n";
  if (!a.icon.empty()) entry += "Icon=" + a.icon + "\n";
  if (!a.windowClass.empty()) entry += "StartupWMClass=" + a.windowClass + "\n";
  entry += "Terminal=false\nNoDisplay=true\n";

  std::string mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  mime += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  mime += "  <mime-type type=\"" + XmlEscape(a.mimeType) + "\">\n";
  mime += "    <comment>" + XmlEscape(a.mimeComment) + "</comment>\n";
  for (const auto& g : a.globs) mime += "    <glob pattern=\"" + XmlEscape(g) + "\"/>\n";
  mime += "  </mime-type>\n</mime-info>\n";

  const bool iconOk = a.icon.empty() || a.iconPicture.empty() || WriteIfChanged(IconFile(base, a.icon), a.iconPicture);
  const bool entryOk = WriteIfChanged(base / "applications" / (a.id + ".desktop"), entry);
  const bool mimeOk = WriteIfChanged(base / "mime" / "packages" / (a.id + ".xml"), mime);
  return iconOk && entryOk && mimeOk;
}

}  // namespace shellapi
