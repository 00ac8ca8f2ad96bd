#include "installer/setup/SetupArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "installer/setup/InstalledFiles.h"
#include "common/setup_archive/SetupDirectory.h"
#include "platform/fs/Files.h"
#include "platform/zlib/Inflate.h"

namespace pkstub {

namespace {
struct Region {
  uint64_t offset, length;
};
// The member's bytes in the file; none when they lie outside it or the entry has no content.
std::optional<Region> MemberRegion(const ArchiveFile& file, const SetupFileEntry& entry) {
  if (entry.size <= 0 || entry.position < 1 || entry.packedSize < 0) return std::nullopt;
  const uint64_t offset = static_cast<uint64_t>(entry.position) - 1;
  const uint64_t length = static_cast<uint64_t>(entry.packedSize);
  if (offset > static_cast<uint64_t>(file.length()) || length > static_cast<uint64_t>(file.length()) - offset)
    return std::nullopt;
  // A stored member is its file; its length must be the entry's.
  if (entry.compressed != 1 && length != static_cast<uint64_t>(entry.size)) return std::nullopt;
  return Region{offset, length};
}

// The member's content into `write`.
bool ReadRegion(const ArchiveFile& file, const SetupFileEntry& entry, const Region& r,
                const zlibocx::WritePiece& write) {
  const auto rc = entry.compressed == 1
                      ? zlibocx::InflateRegion(file.fd(), r.offset, r.length, write, static_cast<uint64_t>(entry.size))
                      : zlibocx::CopyRegion(file.fd(), r.offset, r.length, write);
  return rc == zlibocx::FileCodecResult::Ok;
}

// Makes `leaf` in `dirFd` exclusively, lets `fill` write its content, then
// sets mode and times; the file is removed again when any of it fails.
// `writeTime`: the last-write time the file has then.
template <class Fill>
bool MakeFileAt(int dirFd, const std::string& leaf, mode_t mode, const timespec* times, int64_t* writeTime,
                Fill fill) {
  const int fd = ::openat(dirFd, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The umask took bits off the mode; bits asked for on purpose go back on.
  bool ok = fill(fd) && ((mode & winfs::ProcessUmask()) == 0 || ::fchmod(fd, mode) == 0);
  const bool timed = ok && times && ::futimens(fd, times) == 0;
  if (ok && writeTime) {
    // The time set is the time kept; only without one is the file asked.
    struct stat st {};
    if (timed) *writeTime = times[1].tv_sec;
    else *writeTime = ::fstat(fd, &st) == 0 ? st.st_mtim.tv_sec : 0;
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlinkat(dirFd, leaf.c_str(), 0);
  return ok;
}
}  // namespace

bool ReadMemberInto(const ArchiveFile& file, const SetupFileEntry& entry, std::span<uint8_t> out) {
  const auto r = MemberRegion(file, entry);
  if (!r || out.size() != static_cast<uint64_t>(entry.size)) return false;
  if (entry.compressed != 1) return file.readInto(static_cast<int64_t>(r->offset) + 1, out);
  return zlibocx::InflateRegionInto(file.fd(), r->offset, r->length, out) == zlibocx::FileCodecResult::Ok;
}

bool ExtractMemberAt(const ArchiveFile& file, const SetupFileEntry& entry, int dirFd, const std::string& leaf,
                     mode_t mode, const timespec* times, int64_t* writeTime, uint32_t* checksum) {
  const auto r = MemberRegion(file, entry);
  if (!r) return false;
  uint32_t crc = 0;
  const bool ok = MakeFileAt(dirFd, leaf, mode, times, writeTime, [&](int fd) {
    return ReadRegion(file, entry, *r, [fd, &crc](const uint8_t* d, size_t n) {
      const std::string_view piece(reinterpret_cast<const char*>(d), n);
      crc = ContentChecksum(piece, crc);
      return winfs::WriteAllTo(fd, piece);
    });
  });
  if (ok && checksum) *checksum = crc;
  return ok;
}

bool WriteMemberAt(std::span<const uint8_t> content, int dirFd, const std::string& leaf, mode_t mode,
                   const timespec* times, int64_t* writeTime) {
  return MakeFileAt(dirFd, leaf, mode, times, writeTime, [&](int fd) {
    return winfs::WriteAllTo(fd, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
  });
}

bool ExtractMember(const ArchiveFile& file, const SetupFileEntry& entry, const std::string& target) {
  const std::filesystem::path path(target);
  const int dir = ::open(path.has_parent_path() ? path.parent_path().c_str() : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const std::string leaf = path.filename().string();
  ::unlinkat(dir, leaf.c_str(), 0);
  const bool ok = ExtractMemberAt(file, entry, dir, leaf, 0666 & ~winfs::ProcessUmask());
  ::close(dir);
  return ok;
}

}  // namespace pkstub
