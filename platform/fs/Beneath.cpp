/*
 * Checks names that come from outside the program into a root folder plus a list of parts, then
 * carries out file calls by walking those parts down from the opened root. The Resolve functions
 * turn text into a Beneath whose NameFault says why it was refused. Every call then goes through
 * WalkToParent, which opens the root with O_PATH and each middle part through Lookup (exact name,
 * else a real entry of the same name without regard to case) and OpenPart (no link followed). The
 * result is the parent's descriptor and the leaf name that the *at call then uses.
 */
#include "platform/fs/Beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/fs/Folders.h"
#include "platform/fs/Internal.h"
#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"

namespace winfs {
namespace stdfs = std::filesystem;
using detail::Fd;

namespace {

// A part longer than this many bytes gives NameFault::TooLong.
constexpr size_t kMaxPartBytes = 255;

// No root and no parts, so ok() is false for every refusal.
Beneath Refused(NameFault fault) {
  Beneath b;
  b.fault = fault;
  return b;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view s) { return s.size() >= 2 && detail::IsDriveLetter(s[0]) && s[1] == ':'; }

// Faults that a name shows before its parts are looked at.
NameFault CheckText(std::string_view name) {
  if (name.empty()) return NameFault::Empty;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return NameFault::Control;
  }
  // The name is not empty here, by the first check; "\\server\share" and "\\?\..." also end here
  // as Absolute.
  if (IsSeparator(name[0])) return NameFault::Absolute;
  return NameFault::None;
}

// The parts of a relative name: "." dropped, ".." and overlong parts refused.
NameFault CheckParts(std::string_view rel, std::vector<std::string>& out) {
  // The first ".." or overlong part ends the check, so `out` may already hold earlier parts; every
  // caller clears it or discards it.
  for (auto& p : detail::Split(rel)) {
    if (p == ".") continue;
    if (p == "..") return NameFault::Climbs;
    if (p.size() > kMaxPartBytes) return NameFault::TooLong;
    out.push_back(std::move(p));
  }
  // A name made only of "." parts, such as ".\.", leaves `out` empty and so gives Empty.
  return out.empty() ? NameFault::Empty : NameFault::None;
}

// After a drive letter: a full name ("C:\x") or a drive-relative one ("C:x").
bool FullAfterDrive(std::string_view s) { return s.size() == 2 || IsSeparator(s[2]); }

// One part opened from `dirFd`, never through a link: openat2 confines the
// lookup to the folder where the kernel has it, O_NOFOLLOW otherwise (a part
// holds no separator, so nothing else is looked up).
int OpenPart(int dirFd, const std::string& part, int flags, mode_t mode = 0) {
  // Shared by all threads: once the kernel reports ENOSYS it stays set and later calls go straight
  // to openat; either path gives a correct result, so relaxed order is enough.
  static std::atomic<bool> noOpenat2{false};
  flags |= O_NOFOLLOW | O_CLOEXEC;
  if (!noOpenat2.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    // The kernel refuses a nonzero mode with openat2 unless a file is being created.
    how.mode = (flags & O_CREAT) ? mode : 0;
    // RESOLVE_BENEATH keeps the lookup inside dirFd; RESOLVE_NO_SYMLINKS refuses a link anywhere,
    // the last part included.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, dirFd, part.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    // Any other failure, such as ELOOP for a link, is returned with its errno; only ENOSYS falls
    // back.
    if (errno != ENOSYS) return -1;
    noOpenat2.store(true, std::memory_order_relaxed);
  }
  return ::openat(dirFd, part.c_str(), flags, mode);
}

bool IsLinkAt(int dirFd, const char* name, unsigned char type) {
  // readdir may give DT_UNKNOWN; the entry itself is then looked at without following it.
  if (type != DT_UNKNOWN) return type == DT_LNK;
  struct stat st {};
  return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The entry of `dirFd` that `part` stands for: itself when it exists and is
// no link; else the first real entry (byte order) of the same name without
// regard to case; else the part as given (a new entry, or a link that the
// open then refuses).
std::string Lookup(int dirFd, const std::string& part) {
  struct stat st {};
  if (::fstatat(dirFd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode)) return part;
  // dirFd may be an O_PATH descriptor, which cannot be listed, so "." is opened again for reading;
  // on success closedir closes listFd.
  int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return part;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return part;
  }
  const std::string folded = text::LCase(part);
  std::string best;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name(e->d_name);
    if (text::LCase(name) != folded || IsLinkAt(listFd, e->d_name, e->d_type)) continue;
    // For the part "readme" with entries "Readme" and "README", both fold alike and "README" wins
    // because it comes first in byte order.
    if (best.empty() || name < best) best = name;
  }
  ::closedir(dir);
  return best.empty() ? part : best;
}

Fd OpenRoot(const Beneath& name) {
  // A refused name never opens anything.
  if (!name.ok()) {
    errno = EINVAL;
    return Fd{};
  }
  return Fd{::open(name.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
}

// The folder of the name's last part, walked down from the root, and that
// part as it is to be used.
Fd WalkToParent(const Beneath& name, std::string* leaf, bool makeFolders, mode_t mode = 0777) {
  Fd cur = OpenRoot(name);
  // Every part but the last: for ["a", "b", "c.txt"], a and b are opened and "c.txt" becomes the
  // leaf; a one-part name opens nothing below the root.
  for (size_t i = 0; cur.ok() && i + 1 < name.parts.size(); ++i) {
    const std::string part = Lookup(cur.get(), name.parts[i]);
    Fd next{OpenPart(cur.get(), part, O_PATH | O_DIRECTORY)};
    // Only a missing folder is made; a link (ELOOP) or any other failure ends the walk.
    if (!next.ok() && errno == ENOENT && makeFolders) {
      // EEXIST is accepted when the folder appears meanwhile; the open that follows still refuses
      // it if it is a link or not a folder.
      if (::mkdirat(cur.get(), part.c_str(), mode) != 0 && errno != EEXIST) return Fd{};
      next = Fd{OpenPart(cur.get(), part, O_PATH | O_DIRECTORY)};
    }
    // A failed open leaves `cur` not ok, which ends the loop with that open's errno.
    cur = std::move(next);
  }
  if (cur.ok() && leaf) *leaf = Lookup(cur.get(), name.parts.back());
  return cur;
}

}  // namespace

stdfs::path Beneath::shown() const {
  stdfs::path p = root;
  // The parts as given, not the case found on disk.
  for (const auto& part : parts) p /= part;
  return p;
}

Beneath Beneath::child(std::string_view name) const {
  if (fault != NameFault::None) return *this;
  // The name is checked as a relative one, then this name's parts go in front: parts ["a"] with
  // the child "b\c" gives ["a", "b", "c"].
  Beneath c = ResolveBeneathFolder(root, name);
  if (c.fault != NameFault::None) return c;
  c.parts.insert(c.parts.begin(), parts.begin(), parts.end());
  return c;
}

Beneath ResolveBeneathFolder(const stdfs::path& root, std::string_view name) {
  if (NameFault f = CheckText(name); f != NameFault::None) return Refused(f);
  if (HasDrive(name)) return Refused(NameFault::OtherDrive);
  // Checked after the name, so a bad name reports its own fault first.
  if (root.empty()) return Refused(NameFault::NoRoot);
  Beneath b;
  b.root = root;
  b.fault = CheckParts(name, b.parts);
  if (b.fault != NameFault::None) b.parts.clear();
  return b;
}

Beneath ResolveBeneath(std::string_view root, std::string_view name) {
  if (NameFault f = CheckText(name); f != NameFault::None) return Refused(f);
  // CheckText already refused a leading separator, so a name without a drive is relative.
  if (!HasDrive(name)) return ResolveBeneathFolder(ToLinux(root), name);
  // A drive-relative "C:x", a root without a drive, or a different letter (compared without regard
  // to ASCII case) gives OtherDrive.
  if (!FullAfterDrive(name) || !HasDrive(root) || text::AsciiUpper(root[0]) != text::AsciiUpper(name[0]))
    return Refused(NameFault::OtherDrive);
  std::vector<std::string> parts;
  // Empty is let through here so that the length test below can tell the root itself from names
  // outside it.
  if (NameFault f = CheckParts(name.substr(2), parts); f != NameFault::None && f != NameFault::Empty)
    return Refused(f);
  const std::vector<std::string> rootParts = detail::Normalise(detail::Split(root.substr(2)));
  // With the root "C:\KEVOR\KV3DTMP" (two parts): "C:\kevor\kv3dtmp" gives Empty, "C:\kevor" gives
  // Outside, and "C:\kevor\kv3dtmp\a.txt" goes on.
  if (parts.size() <= rootParts.size()) return Refused(parts.size() == rootParts.size() ? NameFault::Empty : NameFault::Outside);
  for (size_t i = 0; i < rootParts.size(); ++i)
    if (!SameName(parts[i], rootParts[i])) return Refused(NameFault::Outside);
  Beneath b;
  b.root = ToLinux(root);
  if (b.root.empty()) return Refused(NameFault::NoRoot);
  // Only the parts below the root remain: ["a.txt"] in the example above.
  b.parts.assign(parts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()), parts.end());
  return b;
}

Beneath ResolvePrivate(std::string_view name) {
  if (NameFault f = CheckText(name); f != NameFault::None) return Refused(f);
  if (!HasDrive(name)) return Refused(NameFault::Outside);
  if (!FullAfterDrive(name) || text::AsciiUpper(name[0]) == 'Z') return Refused(NameFault::OtherDrive);
  // The drive's top "X:\" becomes the root, so every full name on that drive is checked beneath
  // it.
  const std::string root{name[0], ':', '\\'};
  return ResolveBeneath(root, name);
}

bool OnPrivateDrive(std::string_view name) {
  // The same test that ResolvePrivate applies, so ResolveChosen sends exactly these names there.
  return HasDrive(name) && FullAfterDrive(name) && text::AsciiUpper(name[0]) != 'Z';
}

Beneath ResolveChosen(std::string_view name) {
  if (OnPrivateDrive(name)) return ResolvePrivate(name);
  // A leading separator is accepted because the name comes from the program or the person.
  if (NameFault f = CheckText(name); f != NameFault::None && f != NameFault::Absolute) return Refused(f);
  const stdfs::path linux = ToLinux(name);
  // "/" or a name that ends in a separator has no last part and gives Empty.
  if (linux.empty() || !linux.has_filename() || linux == linux.root_path()) return Refused(NameFault::Empty);
  // The folder is used as the root, links and all; only the last part is checked and walked.
  return ResolveBeneathFolder(linux.parent_path(), linux.filename().string());
}

int OpenBeneath(const Beneath& name, int flags, mode_t mode) {
  std::string leaf;
  Fd dir = WalkToParent(name, &leaf, false);
  if (!dir.ok()) return -1;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the file type is checked once
  // it is open.
  Fd f{OpenPart(dir.get(), leaf, flags | O_NONBLOCK, mode)};
  if (!f.ok()) return -1;
  struct stat st {};
  if (::fstat(f.get(), &st) != 0) return -1;
  // Only a regular file passes; `f` closes the descriptor on every early return.
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  // The non-blocking flag is taken off again unless the caller asked for it.
  if (!(flags & O_NONBLOCK)) ::fcntl(f.get(), F_SETFL, ::fcntl(f.get(), F_GETFL) & ~O_NONBLOCK);
  return f.release();
}

bool StatBeneath(const Beneath& name, struct stat* st) {
  std::string leaf;
  Fd dir = WalkToParent(name, &leaf, false);
  // AT_SYMLINK_NOFOLLOW reports a link leaf as the link.
  return dir.ok() && ::fstatat(dir.get(), leaf.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<std::string> ReadBeneath(const Beneath& name, size_t limit) {
  // ReadOpened checks the type and the limit again and clears O_NONBLOCK before reading.
  Fd f{OpenBeneath(name, O_RDONLY)};
  if (!f.ok()) return std::nullopt;
  return detail::ReadOpened(f.get(), limit);
}

bool WriteBeneath(const Beneath& name, std::string_view bytes, Flush flush) {
  std::string leaf;
  Fd dir = WalkToParent(name, &leaf, false);
  // Missing folders are not made; the leaf is replaced in its folder through ReplaceFileAt.
  return dir.ok() && ReplaceFileAt(dir.get(), leaf, bytes, flush);
}

bool MakeFoldersBeneath(const Beneath& folder, mode_t mode) {
  std::string leaf;
  Fd dir = WalkToParent(folder, &leaf, true, mode);
  if (!dir.ok()) return false;
  // EEXIST is accepted; the open after it fails if that entry is a file or a link.
  if (::mkdirat(dir.get(), leaf.c_str(), mode) != 0 && errno != EEXIST) return false;
  return Fd{OpenPart(dir.get(), leaf, O_PATH | O_DIRECTORY)}.ok();
}

bool RemoveBeneath(const Beneath& name) {
  std::string leaf;
  Fd dir = WalkToParent(name, &leaf, false);
  if (!dir.ok()) return false;
  return ::unlinkat(dir.get(), leaf.c_str(), 0) == 0;  // a folder gives EISDIR
}

bool RemoveEmptyFolderBeneath(const Beneath& folder) {
  std::string leaf;
  Fd dir = WalkToParent(folder, &leaf, false);
  if (!dir.ok()) return false;
  return ::unlinkat(dir.get(), leaf.c_str(), AT_REMOVEDIR) == 0;  // a link gives ENOTDIR
}

bool RenameBeneath(const Beneath& from, const Beneath& to) {
  std::string fromLeaf, toLeaf;
  // If the source walk fails, the target is not walked at all.
  Fd fromDir = WalkToParent(from, &fromLeaf, false);
  if (!fromDir.ok()) return false;
  Fd toDir = WalkToParent(to, &toLeaf, false);
  return toDir.ok() && ::renameat(fromDir.get(), fromLeaf.c_str(), toDir.get(), toLeaf.c_str()) == 0;
}

int OpenParentBeneath(const Beneath& name, std::string* leaf, bool makeFolders) {
  std::string l;
  Fd dir = WalkToParent(name, &l, makeFolders);
  // `leaf` is written only when the walk succeeded.
  if (dir.ok() && leaf) *leaf = l;
  return dir.release();
}

}  // namespace winfs

namespace winfs::detail {
// OpenPart for other files of the library, such as FolderCursor.
int OpenPartNoLinks(int dirFd, const std::string& part, int flags, mode_t mode) {
  return OpenPart(dirFd, part, flags, mode);
}
}  // namespace winfs::detail
