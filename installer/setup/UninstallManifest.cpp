#include "installer/setup/UninstallManifest.h"

#include <chrono>
#include <random>

#include "installer/setup/TextUtilities.h"
#include "platform/fs/Files.h"
#include "platform/text/Numbers.h"

namespace pkstub {

uint8_t ManifestFirstByte(double unit) {
  return text::CheckedToUI1(unit * 250 + 5).value_or(5);
}

double TimeSeededRandom() {
  static std::mt19937_64 generator(static_cast<uint64_t>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

std::optional<std::string> UninstallManifestPath(std::string_view manifestDir, std::string_view setupID) {
  if (setupID.empty() || setupID.find_first_not_of('.') == std::string_view::npos) return std::nullopt;
  for (unsigned char c : setupID)
    if (c < 0x20 || c == '\\' || c == '/' || c == ':') return std::nullopt;
  return AddBackslash(manifestDir) + std::string(setupID) + ".KEY";
}

bool WriteUninstallManifest(std::string_view path, std::span<const uint8_t> packedDirectory, double unit) {
  if (packedDirectory.empty()) return false;
  std::string bytes(packedDirectory.begin(), packedDirectory.end());
  bytes[0] = static_cast<char>(ManifestFirstByte(unit));
  winfs::Kill(path);
  return winfs::WriteFileBytes(path, bytes);
}

}  // namespace pkstub
