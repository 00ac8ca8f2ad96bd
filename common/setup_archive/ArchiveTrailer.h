// The fixed 120-byte record at the very end of a file that holds a setup
// archive: where the compressed directory lies and how long it is.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pkstub {

struct ArchiveTrailer {
  static constexpr uint32_t kSize = 120;
  // Marks the format; shared with the packer ("KVS1" in the file).
  static constexpr int32_t kSignature = 0x3153564B;

  int32_t signature = kSignature;
  int32_t archiveStart = 1;  // first data-area byte, from 1
  int32_t dataSize = 0;
  int32_t directoryPos = 0;  // compressed directory, from 1
  int32_t directorySize = 0;
  std::array<uint8_t, 100> reserved{};

  // Empty unless exactly kSize bytes are given.
  static std::optional<ArchiveTrailer> Parse(std::span<const uint8_t> bytes);
  void AppendTo(std::vector<uint8_t>& out) const;
};

}  // namespace pkstub
