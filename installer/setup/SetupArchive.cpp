#include "installer/setup/SetupArchive.h"

#include "installer/setup/MemoryZlib.h"
#include "installer/setup/SetupDirectory.h"

namespace pkstub {

namespace {
// A packed or inflated directory this short cannot hold a profile.
constexpr int64_t kMinDirectoryBytes = 100;
constexpr uint64_t kMaxStreamOverhead = 64u << 10;
}  // namespace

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
  auto directory = packed ? InflateCapped(*packed, kMaxDirectorySize) : std::nullopt;
  if (!directory || static_cast<int64_t>(directory->size()) < kMinDirectoryBytes) {
    a.error = ArchiveError::Directory;
    return a;
  }
  a.packedDirectory = std::move(*packed);

  if (!LoadSetupProfile(*directory, a.profile)) a.error = ArchiveError::ProfileLoad;
  else if (a.profile.componentCount < 1) a.error = ArchiveError::NoProfile;
  return a;
}

std::optional<std::vector<uint8_t>> ReadMember(const ArchiveFile& file, const SetupFileEntry& entry) {
  if (entry.size == 0) return std::vector<uint8_t>{};
  if (entry.size < 0) return std::nullopt;
  auto member = file.readAt(entry.position, entry.packedSize);
  if (!member || entry.compressed != 1) return member;
  auto content = InflateCapped(*member, static_cast<uint64_t>(entry.size));
  if (content && content->size() != static_cast<size_t>(entry.size)) return std::nullopt;
  return content;
}

}  // namespace pkstub
