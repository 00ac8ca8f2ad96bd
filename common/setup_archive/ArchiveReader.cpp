#include "common/setup_archive/ArchiveReader.h"

#include <algorithm>

#include "common/setup_archive/SetupDirectory.h"
#include "platform/zlib/Inflate.h"

namespace pkstub {

namespace {
// A packed or inflated directory this short cannot hold a profile.
constexpr int64_t kMinDirectoryBytes = 100;
constexpr uint64_t kMaxStreamOverhead = 64u << 10;

}  // namespace

namespace {
// The directory inflated straight into one buffer, sized at once for a few
// times the packed bytes (it grows without a copy when that is short; a
// large one lies on huge pages, so it costs few page faults).
std::optional<zlibocx::ByteBuffer> InflateDirectoryBuffer(std::span<const uint8_t> packed) {
  zlibocx::ByteBuffer out;
  const size_t hint = static_cast<size_t>(std::min<uint64_t>(packed.size() * 8, kMaxDirectorySize + 1));
  if (zlibocx::InflateBytesToMemory(packed, out, kMaxDirectorySize, {}, hint) != zlibocx::FileCodecResult::Ok)
    return std::nullopt;
  return out;
}
}  // namespace

std::optional<std::vector<uint8_t>> InflateDirectory(std::span<const uint8_t> packed) {
  auto buffer = InflateDirectoryBuffer(packed);
  if (!buffer) return std::nullopt;
  return std::vector<uint8_t>(buffer->data(), buffer->data() + buffer->size());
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
  auto directory = packed ? InflateDirectoryBuffer(*packed) : std::nullopt;
  if (!directory || static_cast<int64_t>(directory->size()) < kMinDirectoryBytes) {
    a.error = ArchiveError::Directory;
    return a;
  }
  a.packedDirectory = std::move(*packed);

  if (!LoadSetupProfile(directory->bytes(), a.profile)) a.error = ArchiveError::ProfileLoad;
  else if (a.profile.componentCount < 1) a.error = ArchiveError::NoProfile;
  return a;
}

}  // namespace pkstub
