// The uninstall manifest: the archive's compressed directory as stored, its
// first byte replaced by a random one, for the separate uninstaller; behind
// it the records of the files the install put in place (size, time and
// checksum of each), their length (4 bytes, little-endian) and "KVR1".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/setup/InstalledFiles.h"

namespace pkstub {

// The random first byte for a uniform number in [0, 1): 5 to 255, halves to even.
uint8_t ManifestFirstByte(double unit);

// A uniform number in [0, 1) from a generator seeded from the time of day.
double TimeSeededRandom();

// ManifestDir + setupID + ".KEY". Empty when the identifier (which comes
// from the archive) is not a plain file name, so it cannot name a file
// outside the manifest folder.
std::optional<std::string> UninstallManifestPath(std::string_view manifestDir, std::string_view setupID);

// Replaces any file at `path` (opened as ResolveChosen does: no link from the
// user base down is followed). False when it cannot be written.
bool WriteUninstallManifest(std::string_view path, std::span<const uint8_t> packedDirectory, double unit,
                            const InstalledFiles& records = {});

struct UninstallManifest {
  std::vector<uint8_t> packedDirectory;  // first byte as written (random)
  InstalledFiles records;                // none in a manifest of an older setup
};
// The manifest at `path`, opened as above; none when it cannot be read.
std::optional<UninstallManifest> ReadUninstallManifest(std::string_view path);

// The archive's directory from a manifest's packed one, whose first byte
// (the random one) is put back as the byte that makes the zlib header's
// check add up; none when it does not inflate.
std::optional<std::vector<uint8_t>> InflateManifestDirectory(std::vector<uint8_t> packed);

}  // namespace pkstub
