// Makes a program the desktop's opener of a file type and of URL schemes for
// this user: a desktop entry under <data home>/applications and a MIME type
// definition under <data home>/mime/packages (the XDG data folders).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shellapi {

struct DesktopAssociation {
  std::string id;                  // file names: <id>.desktop, <id>.xml
  std::string name;                // shown by the desktop
  std::filesystem::path program;   // absolute path of the executable
  std::string mimeType;            // e.g. "application/x-kevor-zuv"
  std::string mimeComment;
  std::vector<std::string> globs;  // e.g. "*.zuv" (matched without regard to case)
  std::vector<std::string> schemes;  // e.g. "emo": x-scheme-handler/emo
  std::string icon;                // Icon= of the entry: a name in the icon theme
  std::string iconPicture;         // SVG of that icon, installed into the hicolor theme
  std::string windowClass;         // StartupWMClass: the WM_CLASS of the program's windows
};

// A step of the registration that failed.
struct DesktopFailure {
  enum class Step { Entry, MimeDefinition, Icon, DefaultApplication, MimeDatabase, DesktopDatabase };
  Step step;
  std::filesystem::path path;  // the file or folder concerned; for a planted link, the link
  // errno of a write, or of a tool that could not be started; ELOOP: `path`
  // is a link (or no folder) where none may be; ENXIO: a special file
  // (FIFO, socket, device) a tool would wait on; ETIMEDOUT: the tool did not
  // end within kToolLimit; ECANCELED: it was ended on request.
  int error = 0;
  int exitCode = 0;            // a tool that ran and failed: its exit code (-1: ended by a signal)
};
using DesktopFailures = std::vector<DesktopFailure>;

// The first entry on the way from `base` down to `folder` (both absolute,
// `folder` at or below `base`) that is a symbolic link or no folder; empty
// when there is none (a missing part ends the look). Nothing below the data
// home is written through such an entry.
std::filesystem::path LinkOnTheWay(const std::filesystem::path& base, const std::filesystem::path& folder);

// $XDG_DATA_HOME when absolute, else ~/.local/share; empty when HOME is not
// absolute either.
std::filesystem::path DataHome();

// Writes both files (and the icon, when there is a picture) below dataHome
// (default DataHome()), each only when its content changed, through the
// atomic write of platform/fs; the folders below dataHome are made and
// opened without following a link (winfs::WriteBeneath). False when a file
// could not be written, there is no absolute data home, or a text cannot be
// put into them safely (line breaks, a relative program path, an icon name
// or window class that is not a plain name).
bool WriteDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome = {},
                             DesktopFailures* failures = nullptr);

// Removes the files WriteDesktopAssociation wrote, when its desktop entry
// still starts this program (a later install elsewhere keeps its own).
// False when a file that is there could not be removed.
bool RemoveDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome = {});

// Called about every 20 ms while a database tool runs (a window's events);
// false ends the tool.
using ToolWait = std::function<bool()>;
// The longest a database tool may run; then it is ended and its step fails.
inline constexpr std::chrono::milliseconds kToolLimit{30000};

// Brings the desktop's databases below dataHome (default DataHome()) up to
// date after a change of the files above: the MIME database
// (update-mime-database <data>/mime) and the applications' MIME cache
// (update-desktop-database <data>/applications). A tool that is missing is
// passed over. A tool runs only when nothing it reads or rewrites is a link
// into elsewhere or a special file: mime/ reached through a link, a link at
// any media-type folder or cache file below mime/ (the tool rewrites them
// all) or inside one, a link at a folder or a special file anywhere it
// reads; such an entry fails its step, named, and nothing of it is removed.
// False when a step failed (a tool that failed, could not be started or
// did not end in time included).
bool UpdateDesktopDatabases(const std::filesystem::path& dataHome = {}, DesktopFailures* failures = nullptr,
                            const ToolWait& wait = {});

// The user's mimeapps.list ($XDG_CONFIG_HOME, else ~/.config): makes the
// association's entry the default application of its MIME type, and takes
// that default back while it still names the entry.
std::filesystem::path MimeAppsList();
bool SetDefaultApplication(const DesktopAssociation& a, const std::filesystem::path& list = {});
bool RemoveDefaultApplication(const DesktopAssociation& a, const std::filesystem::path& list = {});

// The whole of it for a desktop: the files, the default application (in the
// mimeapps.list of the config folder, or beside the files when dataHome is
// a private one) and the databases; and all of that undone. False when a
// part failed; each failed step is added to `failures`.
bool InstallDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome = {},
                               DesktopFailures* failures = nullptr, const ToolWait& wait = {});
bool UninstallDesktopAssociation(const DesktopAssociation& a, const std::filesystem::path& dataHome = {},
                                 DesktopFailures* failures = nullptr);

// Where the icon's picture goes: <dataHome>/icons/hicolor/scalable/apps/<icon>.svg.
std::filesystem::path IconFile(const std::filesystem::path& dataHome, const std::string& icon);

// The Exec value that starts `program` with the address or file as its one
// argument, escaped for a desktop entry.
std::string DesktopExecLine(const std::filesystem::path& program);

}  // namespace shellapi
