// Names that come from outside the program (a file, a web page, the network,
// a property bag) are used only through the calls of this header.
//
// ToLinux and Resolve (Paths.h) are NO boundary: they map names that the
// program or the user chose, and "Z:", a leading separator or a symbolic
// link takes them anywhere in the Linux file system.
//
// A name is checked once by ResolveBeneath or ResolvePrivate. Every call that
// then opens, makes, renames or deletes walks down from the root's folder one
// part at a time and never follows a symbolic link (openat2 with
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, O_NOFOLLOW
// opens otherwise), so a link planted below the root makes the call fail
// instead of leading out. A part that does not exist under its exact name is
// looked up without regard to case; real entries win over links. The root's
// own path is the program's choice and may hold links.
//
// Failures: false, -1 or an empty result, with errno set; nothing throws.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Files.h"

namespace winfs {

enum class NameFault : uint8_t {
  None,
  Empty,       // no name, or nothing but separators and "."
  Control,     // NUL or another control character
  Absolute,    // begins with "\" or "/" (so also "\\server\share" and "\\?\...")
  OtherDrive,  // a drive letter other than the root's, "Z:", or a drive-relative "C:x"
  Outside,     // a full name on the root's drive that does not lie beneath the root
  Climbs,      // a ".." part
  TooLong,     // a part longer than 255 bytes
  NoRoot,      // the root folder cannot be had
};

// A checked name: the root's Linux folder and the parts below it.
struct Beneath {
  std::filesystem::path root;
  std::vector<std::string> parts;  // never empty when ok()
  NameFault fault = NameFault::None;

  bool ok() const { return fault == NameFault::None && !parts.empty(); }
  // root/parts as given (before the lookup without regard to case): for
  // messages, never for opening.
  std::filesystem::path shown() const;
  // The same root with one more part (checked like a relative name).
  Beneath child(std::string_view name) const;
};

// `name` beneath `root`, a Windows-style folder that the program chose
// ("C:\KEVOR\KV3DTMP"; "Z:\..." is a Linux folder). Accepted are relative
// names ("a\b.txt", "./a/b.txt") and full names on the root's drive beneath
// the root ("C:\kevor\kv3dtmp\a.txt"; letters and parts without regard to
// case). Refused: see NameFault.
Beneath ResolveBeneath(std::string_view root, std::string_view name);
// The same with the root as a Linux folder; every drive letter is refused.
Beneath ResolveBeneathFolder(const std::filesystem::path& root, std::string_view name);
// A full name on one of the program's private drives (every letter but Z),
// beneath that drive's folder in the user base. Relative names, "Z:" and the
// forms above are refused.
Beneath ResolvePrivate(std::string_view name);
// A full name that the program or the person chose: on one of the program's
// private drives it is checked as by ResolvePrivate, so that no folder from
// the user base down is followed through a link; a Linux name ("Z:\...",
// "/...") is beneath its own folder, whose path is the chooser's.
Beneath ResolveChosen(std::string_view name);
// Whether a name lies on one of the program's private drives.
bool OnPrivateDrive(std::string_view name);

// Opens a regular file: O_RDONLY, O_WRONLY or O_RDWR with any of O_CREAT,
// O_EXCL, O_TRUNC, O_APPEND; O_NOFOLLOW and O_CLOEXEC are always added. A
// FIFO, device or folder is refused without waiting. New files get `mode`
// less the umask.
int OpenBeneath(const Beneath& name, int flags, mode_t mode = 0666);
// Status of the entry itself (a link is reported as a link).
bool StatBeneath(const Beneath& name, struct stat* st);
std::optional<std::string> ReadBeneath(const Beneath& name,
                                       size_t limit = std::numeric_limits<size_t>::max());
// Through a temporary file beside the target and a rename (see WriteFileBytes).
bool WriteBeneath(const Beneath& name, std::string_view bytes, Flush flush = Flush::None);
// The folder and its missing parents (`mode` less the umask).
bool MakeFoldersBeneath(const Beneath& folder, mode_t mode = 0777);
// A file, or a link itself; never a folder.
bool RemoveBeneath(const Beneath& name);
// An empty folder; never a file, a link or a folder with anything in it.
bool RemoveEmptyFolderBeneath(const Beneath& folder);
bool RenameBeneath(const Beneath& from, const Beneath& to);
// The folder that holds `name`, opened (O_PATH), for callers that make a
// temporary file beside a name and rename it into place; `leaf` gets the last
// part as it is to be used (an existing entry of another case, else as
// given). With `makeFolders` missing folders are made first.
int OpenParentBeneath(const Beneath& name, std::string* leaf, bool makeFolders = false);

}  // namespace winfs
