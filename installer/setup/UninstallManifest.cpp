/*
 * Builds and parses the byte layout of the uninstall manifest and checks its file name. Writing
 * copies the packed directory, overwrites its first byte with one derived from a random number,
 * and appends the encoded records, their 4-byte little-endian length and the mark. Reading peels
 * that tail off again when the mark is there and the length and records check out; otherwise the
 * whole file counts as the directory. InflateManifestDirectory undoes the random byte by trying
 * each zlib header value.
 */
#include "installer/setup/UninstallManifest.h"

#include <chrono>
#include <random>

#include "common/setup_archive/TextUtilities.h"
#include "installer/setup/SetupArchive.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/Files.h"
#include "platform/text/Numbers.h"

namespace pkstub {

uint8_t ManifestFirstByte(double unit) {
  // Maps [0, 1) onto 5 to 255: 0 gives 5, 0.5 gives 130, 0.99 gives 252.5, which becomes 252; a
  // value the conversion refuses falls back to 5.
  return text::CheckedToUI1(unit * 250 + 5).value_or(5);
}

double TimeSeededRandom() {
  // Seeded once, on the first call, from the clock's tick count; later calls continue the same
  // sequence.
  static std::mt19937_64 generator(static_cast<uint64_t>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

std::optional<std::string> UninstallManifestPath(std::string_view manifestDir, std::string_view setupID) {
  // Refuses an empty identifier and one made only of dots, such as "..", which would name the
  // folder itself or its parent.
  if (setupID.empty() || setupID.find_first_not_of('.') == std::string_view::npos) return std::nullopt;
  for (unsigned char c : setupID)
    if (c < 0x20 || c == '\\' || c == '/' || c == ':') return std::nullopt;
  return AddBackslash(manifestDir) + std::string(setupID) + ".KEY";
}

namespace {
constexpr std::string_view kRecordsMark = "KVR1";
constexpr size_t kMaxManifestBytes = 64u << 20;
}  // namespace

bool WriteUninstallManifest(std::string_view path, std::span<const uint8_t> packedDirectory, double unit,
                            const InstalledFiles& records) {
  if (packedDirectory.empty()) return false;
  std::string bytes(packedDirectory.begin(), packedDirectory.end());
  // Writing index 0 relies on the empty check above.
  bytes[0] = static_cast<char>(ManifestFirstByte(unit));
  const std::string text = EncodeRecords(records);
  // The records must stay under 64 MiB; the reader caps the whole file at that size as well.
  if (text.size() >= kMaxManifestBytes) return false;
  bytes += text;
  // The length goes low byte first: 300 is written as 2C 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((text.size() >> shift) & 0xFF);
  bytes += kRecordsMark;
  return winfs::WriteBeneath(winfs::ResolveChosen(path), bytes);
}

std::optional<UninstallManifest> ReadUninstallManifest(std::string_view path) {
  const auto bytes = winfs::ReadBeneath(winfs::ResolveChosen(path), kMaxManifestBytes);
  if (!bytes) return std::nullopt;
  UninstallManifest m;
  std::string_view packed = *bytes;
  // Eight bytes are needed for the length and the mark; a file without the mark, such as an older
  // setup's, is all directory.
  if (packed.size() >= 8 && packed.substr(packed.size() - 4) == kRecordsMark) {
    size_t length = 0;
    for (int i = 0; i < 4; ++i)
      length |= static_cast<size_t>(static_cast<unsigned char>(packed[packed.size() - 8 + i])) << (8 * i);
    // A length larger than what precedes the tail is not trusted, and the whole file stays
    // directory.
    if (length <= packed.size() - 8) {
      auto records = DecodeRecords(packed.substr(packed.size() - 8 - length, length));
      // Records that fail to decode likewise leave the tail inside packedDirectory.
      if (records) {
        m.records = std::move(*records);
        packed = packed.substr(0, packed.size() - 8 - length);
      }
    }
  }
  m.packedDirectory.assign(packed.begin(), packed.end());
  return m;
}

std::optional<std::vector<uint8_t>> InflateManifestDirectory(std::vector<uint8_t> packed) {
  if (packed.size() < 2) return std::nullopt;
  for (uint8_t window = 0; window <= 7; ++window) {
    // Byte 0 becomes compression method 8 with window field 0 to 7, and byte 1 stays as stored.
    // The header check needs byte0*256+byte1 divisible by 31, so a failing candidate is skipped
    // before inflating; 0x78 with 0x9C gives 30876, which is 31*996 and passes.
    packed[0] = static_cast<uint8_t>(window << 4 | 8);
    if ((packed[0] * 256 + packed[1]) % 31 != 0) continue;
    if (auto directory = InflateDirectory(packed)) return directory;
  }
  return std::nullopt;
}

}  // namespace pkstub
