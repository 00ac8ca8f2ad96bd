#include "platform/shell/DesktopAssociation.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/shell/Process.h"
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

void Fail(DesktopFailures* failures, DesktopFailure::Step step, const std::filesystem::path& path, int error,
          int exitCode = 0) {
  if (failures) failures->push_back({step, path, error, exitCode});
}

// `rel` below `base`, written only when the content changed, through the
// atomic write of platform/fs; the folders from `base` down are made and
// opened without following a link (a planted one fails the write, and the
// failure names it).
bool WriteIfChanged(const std::filesystem::path& base, const std::filesystem::path& rel, const std::string& content,
                    DesktopFailure::Step step, DesktopFailures* failures) {
  std::error_code ec;
  std::filesystem::create_directories(base, ec);  // the data home itself is the person's choice
  const winfs::Beneath file = winfs::ResolveBeneathFolder(base, rel.string());
  if (file.ok() && winfs::ReadBeneath(file) == content) return true;
  winfs::Beneath folder = file;
  if (folder.ok()) folder.parts.pop_back();
  if (file.ok() && (folder.parts.empty() || winfs::MakeFoldersBeneath(folder)) && winfs::WriteBeneath(file, content))
    return true;
  const int error = errno;
  const auto link = LinkOnTheWay(base, (base / rel).parent_path());
  Fail(failures, step, link.empty() ? base / rel : link, link.empty() ? error : ELOOP);
  return false;
}

// Runs a tool found on PATH with its output discarded and waits for it, at
// most kToolLimit. Missing: true (nothing to bring up to date with it).
bool RunTool(const char* tool, const std::vector<std::string>& args, DesktopFailure::Step step,
             const std::filesystem::path& folder, const ToolWait& wait, DesktopFailures* failures) {
  int error = 0;
  const auto code = winshell::RunAndWait(tool, args, &error, {kToolLimit, wait});
  if (!code) {
    if (error == ENOENT) return true;
    Fail(failures, step, folder, error);
    return false;
  }
  if (*code != 0) Fail(failures, step, folder, 0, *code);
  return *code == 0;
}

constexpr const char* kDefaults = "[Default Applications]";

// The list's lines with the type's default in [Default Applications] set to
// `entry` (none: removed while it names `only`).
std::string WithDefault(const std::string& text, const std::string& type, const std::string& entry,
                        const std::string& only) {
  std::istringstream in(text);
  std::string line, out;
  bool inDefaults = false, done = false;
  const std::string key = type + "=";
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      if (inDefaults && !done && !entry.empty()) out += key + entry + "\n", done = true;
      inDefaults = line == kDefaults;
    } else if (inDefaults && line.rfind(key, 0) == 0) {
      if (!entry.empty()) {
        if (!done) out += key + entry + "\n";
        done = true;
        continue;
      }
      if (line == key + only || line == key + only + ";") continue;
    }
    out += line + "\n";
  }
  if (!done && !entry.empty()) {
    if (!inDefaults) out += std::string(kDefaults) + "\n";
    out += key + entry + "\n";
  }
  return out;
}

}  // namespace

namespace {
// Whether a folder holds an entry whose name ends so (a missing one holds none).
bool Holds(const std::filesystem::path& folder, std::string_view ending) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      return true;
  }
  return false;
}

bool Special(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode) && !S_ISLNK(mode); }

// The first entry below `folder` (which is no link) that a database tool
// must not meet, with its cause: a special file, reached through a link or
// not (ENXIO: the tool would wait on it for ever); a link where the tool
// rewrites or removes files (`rewritten`), or at a folder (ELOOP). Looked at
// without following a link, at most `depth` folders deep.
std::pair<std::filesystem::path, int> Unsafe(const std::filesystem::path& folder, bool rewritten, int depth) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& path = it->path();
    struct stat st {}, target {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (Special(st.st_mode)) return {path, ENXIO};
    if (S_ISLNK(st.st_mode)) {
      if (::stat(path.c_str(), &target) == 0 && Special(target.st_mode)) return {path, ENXIO};
      if (rewritten || (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))) return {path, ELOOP};
    }
    if (S_ISDIR(st.st_mode) && depth > 0)
      if (auto found = Unsafe(path, rewritten, depth - 1); !found.first.empty()) return found;
  }
  return {};
}

// The MIME tool reads packages/ and rewrites everything else below mime/:
// each media-type folder (application/, text/, ...) and the cache files.
std::pair<std::filesystem::path, int> UnsafeForMimeTool(const std::filesystem::path& mime) {
  if (auto link = LinkOnTheWay(mime, mime / "packages"); !link.empty()) return {link, ELOOP};
  if (auto found = Unsafe(mime / "packages", false, 4); !found.first.empty()) return found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(mime, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == "packages") continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) return {it->path(), ELOOP};
    if (Special(st.st_mode)) return {it->path(), ENXIO};
    if (S_ISDIR(st.st_mode))
      if (auto found = Unsafe(it->path(), true, 4); !found.first.empty()) return found;
  }
  return {};
}

// The desktop tool reads the entries below applications/ (subfolders
// included) and rewrites its cache there.
std::pair<std::filesystem::path, int> UnsafeForDesktopTool(const std::filesystem::path& apps) {
  struct stat st {};
  if (::lstat((apps / "mimeinfo.cache").c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return {apps / "mimeinfo.cache", S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode) ? ELOOP : ENXIO};
  return Unsafe(apps, false, 8);
}

// The whole of a tool's folder, checked first; `missing` runs instead of
// the tool when there is nothing for it to read.
bool RunToolOn(const std::filesystem::path& base, const std::filesystem::path& folder,
               std::pair<std::filesystem::path, int> (*unsafe)(const std::filesystem::path&), bool needed,
               const char* tool, const std::vector<std::string>& args, DesktopFailure::Step step,
               const std::function<void()>& missing, const ToolWait& wait, DesktopFailures* failures) {
  auto found = std::pair(LinkOnTheWay(base, folder), ELOOP);
  if (found.first.empty()) found = unsafe(folder);
  if (!found.first.empty()) {
    Fail(failures, step, found.first, found.second);
    return false;
  }
  if (!needed) {
    missing();
    return true;
  }
  return RunTool(tool, args, step, folder, wait, failures);
}
}  // namespace

// A database made from no definition at all is removed rather than made
// again: the last association's removal leaves the folders as they were.
// Nothing runs or is removed while a folder holds what the tools must not
// meet (see Unsafe): the person's files stay as they are.
bool UpdateDesktopDatabases(const std::filesystem::path& dataHome, DesktopFailures* failures, const ToolWait& wait) {
  const auto base = dataHome.empty() ? DataHome() : dataHome;
  if (!base.is_absolute()) return false;
  using Step = DesktopFailure::Step;
  const auto mime = base / "mime";
  const auto apps = base / "applications";
  std::error_code ec;
  const bool mimeOk = RunToolOn(
      base, mime, UnsafeForMimeTool, Holds(mime / "packages", ".xml"), "update-mime-database", {mime.string()},
      Step::MimeDatabase,
      [&] {
        for (std::filesystem::directory_iterator it(mime, ec), end; !ec && it != end; it.increment(ec))
          if (it->path().filename() != "packages") std::filesystem::remove_all(it->path(), ec);
      },
      wait, failures);
  const bool appsOk = RunToolOn(base, apps, UnsafeForDesktopTool, Holds(apps, ".desktop"), "update-desktop-database",
                                {"-q", apps.string()}, Step::DesktopDatabase,
                                [&] { std::filesystem::remove(apps / "mimeinfo.cache", ec); }, wait, failures);
  return mimeOk && appsOk;
}

std::filesystem::path LinkOnTheWay(const std::filesystem::path& base, const std::filesystem::path& folder) {
  const auto rel = folder.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return {};
  std::filesystem::path at = base;
  for (const auto& part : rel) {
    if (part == ".") continue;
    at /= part;
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return {};
    if (!S_ISDIR(st.st_mode)) return at;
  }
  return {};
}

std::filesystem::path MimeAppsList() {
  const auto config = winfs::XdgFolder("XDG_CONFIG_HOME", ".config");
  return config.empty() ? config : config / "mimeapps.list";
}

bool SetDefaultApplication(const DesktopAssociation& a, const std::filesystem::path& list) {
  const auto file = list.empty() ? MimeAppsList() : list;
  if (!file.is_absolute() || !PlainName(a.id) || HasLineBreak(a.mimeType)) return false;
  const std::string before = winfs::ReadFileBytes(file.string()).value_or("");
  std::string after = before;
  for (const std::string& type : [&] {
         std::vector<std::string> types{a.mimeType};
         for (const auto& s : a.schemes) types.push_back("x-scheme-handler/" + s);
         return types;
       }())
    after = WithDefault(after, type, a.id + ".desktop", {});
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  return after == before || winfs::WriteFileBytes(file.string(), after);
}

bool RemoveDefaultApplication(const DesktopAssociation& a, const std::filesystem::path& list) {
  const auto file = list.empty() ? MimeAppsList() : list;
  if (!file.is_absolute() || !PlainName(a.id)) return false;
  const auto before = winfs::ReadFileBytes(file.string());
  if (!before) return true;
  std::string after = WithDefault(*before, a.mimeType, {}, a.id + ".desktop");
  for (const auto& s : a.schemes) after = WithDefault(after, "x-scheme-handler/" + s, {}, a.id + ".desktop");
  if (after == *before) return true;
  if (after == std::string(kDefaults) + "\n") {  // nothing else was in it: as before the install
    std::error_code ec;
    return std::filesystem::remove(file, ec) || !ec;
  }
  return winfs::WriteFileBytes(file.string(), after);
}

namespace {
std::filesystem::path MimeAppsListFor(const std::filesystem::path& dataHome) {
  return dataHome.empty() || dataHome == DataHome() ? MimeAppsList() : dataHome / "mimeapps.list";
}
}  // namespace

bool InstallDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome,
                               DesktopFailures* failures, const ToolWait& wait) {
  if (!WriteDesktopAssociation(a, dataHome, failures)) return false;
  const auto list = MimeAppsListFor(dataHome);
  const bool chosen = SetDefaultApplication(a, list);
  if (!chosen) Fail(failures, DesktopFailure::Step::DefaultApplication, list, errno);
  return UpdateDesktopDatabases(dataHome, failures, wait) && chosen;
}

bool UninstallDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome,
                                 DesktopFailures* failures) {
  const bool removed = RemoveDesktopAssociation(a, dataHome);
  const bool unchosen = RemoveDefaultApplication(a, MimeAppsListFor(dataHome));
  return UpdateDesktopDatabases(dataHome, failures) && removed && unchosen;
}

std::filesystem::path DataHome() {
  return winfs::XdgFolder("XDG_DATA_HOME", ".local/share");  // never a folder relative to the current one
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
  // The entry, which shows the rest is ours, goes last: a removal cut short
  // is finished by the next one.
  std::error_code ec;
  bool ok = (std::filesystem::remove(base / "mime" / "packages" / (a.id + ".xml"), ec), !ec);
  if (!a.icon.empty()) ok = (std::filesystem::remove(IconFile(base, a.icon), ec), !ec) && ok;
  return (std::filesystem::remove(entry, ec), !ec) && ok;
}

bool WriteDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome,
                             DesktopFailures* failures) {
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

  using Step = DesktopFailure::Step;
  // The entry first: it shows the removal that the rest is ours, so without
  // it nothing else is written.
  if (!WriteIfChanged(base, std::filesystem::path("applications") / (a.id + ".desktop"), entry, Step::Entry, failures))
    return false;
  const bool iconOk = a.icon.empty() || a.iconPicture.empty() ||
                      WriteIfChanged(base, IconFile({}, a.icon), a.iconPicture, Step::Icon, failures);
  const bool mimeOk = WriteIfChanged(base, std::filesystem::path("mime") / "packages" / (a.id + ".xml"), mime,
                                     Step::MimeDefinition, failures);
  return iconOk && mimeOk;
}

}  // namespace shellapi
