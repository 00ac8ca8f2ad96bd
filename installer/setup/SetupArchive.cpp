#include "installer/setup/SetupArchive.h"

#include <algorithm>

#include "installer/setup/SetupDirectory.h"
#include "platform/zlib/Inflate.h"

namespace pkstub {

namespace {
// A packed or inflated directory this short cannot hold a profile.
constexpr int64_t kMinDirectoryBytes = 100;
constexpr uint64_t kMaxStreamOverhead = 64u << 10;

}  // namespace

std::optional<std::vector<uint8_t>> InflateDirectory(std::span<const uint8_t> packed) {
  std::vector<uint8_t> out;
  size_t at = 0;
  const auto rc = zlibocx::InflateStream(
      [&](uint8_t* buf, size_t cap) -> int64_t {
        const size_t n = std::min(cap, packed.size() - at);
        std::copy_n(packed.data() + at, n, buf);
        at += n;
        return static_cast<int64_t>(n);
      },
      [&](const uint8_t* d, size_t n) {
        out.insert(out.end(), d, d + n);
        return true;
      },
      kMaxDirectorySize);
  if (rc != zlibocx::FileCodecResult::Ok) return std::nullopt;
  return out;
}

std::string ArchiveErrorText(ArchiveError error) {
  switch (error) {
    case ArchiveError::None: return "";
    case ArchiveError::Signature: return "Fehler Ebene 1: Falsche Systemkennung";
    case ArchiveError::DirectorySize: return "Fehler Ebene 2: Besch\xC3\xA4" "digte Dateiliste";
    case ArchiveError::Directory: return "Fehler Ebene 3: Besch\xC3\xA4" "digter Archivkopf";
    case ArchiveError::ProfileLoad: return "Fehler Ebene 4: Fehler beim Laden der Dateiliste";
    case ArchiveError::NoProfile: return "Fehler Ebene 5: Keine Setup-Profile gefunden";
  }
  return "";
}

SetupArchive ReadSetupArchive(const ArchiveFile& file) {
  SetupArchive a;
  auto trailerBytes = file.readAt(file.length() - ArchiveTrailer::kSize + 1, ArchiveTrailer::kSize);
  auto trailer = trailerBytes ? ArchiveTrailer::Parse(*trailerBytes) : std::nullopt;
  if (!trailer || trailer->signature != ArchiveTrailer::kSignature) {
    a.error = ArchiveError::Signature;
    return a;
  }
  a.trailer = *trailer;
  if (a.trailer.directorySize < kMinDirectoryBytes) {
    a.error = ArchiveError::DirectorySize;
    return a;
  }

  // Stored blocks make a stream a little longer than its content, never more.
  const bool plausible = static_cast<uint64_t>(a.trailer.directorySize) <= kMaxDirectorySize + kMaxStreamOverhead;
  auto packed = plausible ? file.readAt(a.trailer.directoryPos, a.trailer.directorySize) : std::nullopt;
  auto directory = packed ? InflateDirectory(*packed) : std::nullopt;
  if (!directory || static_cast<int64_t>(directory->size()) < kMinDirectoryBytes) {
    a.error = ArchiveError::Directory;
    return a;
  }
  a.packedDirectory = std::move(*packed);

  if (!LoadSetupProfile(*directory, a.profile)) a.error = ArchiveError::ProfileLoad;
  else if (a.profile.componentCount < 1) a.error = ArchiveError::NoProfile;
  return a;
}

bool ExtractMember(const ArchiveFile& file, const SetupFileEntry& entry, const std::string& target) {
  if (entry.size <= 0 || entry.position < 1 || entry.packedSize < 0) return false;
  const uint64_t offset = static_cast<uint64_t>(entry.position) - 1;
  const uint64_t length = static_cast<uint64_t>(entry.packedSize);
  if (offset > static_cast<uint64_t>(file.length()) || length > static_cast<uint64_t>(file.length()) - offset)
    return false;
  if (entry.compressed == 1)
    return zlibocx::InflateRegionToFile(file.fd(), offset, length, target, static_cast<uint64_t>(entry.size)) ==
           zlibocx::FileCodecResult::Ok;
  // A stored member is its file; its length must be the entry's.
  if (length != static_cast<uint64_t>(entry.size)) return false;
  return zlibocx::CopyRegionToFile(file.fd(), offset, length, target) == zlibocx::FileCodecResult::Ok;
}

}  // namespace pkstub
