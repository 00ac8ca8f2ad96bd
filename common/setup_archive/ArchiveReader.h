// Reading a setup archive: the trailer and the compressed directory with the
// profile it describes. The installer writes its members; the web-page
// control checks a downloaded installer with it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/setup_archive/ArchiveFile.h"
#include "common/setup_archive/ArchiveTrailer.h"
#include "common/setup_archive/SetupRecords.h"

namespace pkstub {

// Why an archive is refused; the numbers are the levels the user is shown.
enum class ArchiveError : int {
  None = 0,
  Signature = 1,       // no trailer, or not ours
  DirectorySize = 2,   // directorySize of 99 or less
  Directory = 3,       // the directory cannot be read or inflated, or is too short
  ProfileLoad = 4,
  NoProfile = 5,       // componentCount below 1 after loading
};

// "Fehler Ebene n: ..." for a level; empty for None.
std::string ArchiveErrorText(ArchiveError error);

struct SetupArchive {
  ArchiveError error = ArchiveError::None;
  ArchiveTrailer trailer;
  std::vector<uint8_t> packedDirectory;  // as stored: the uninstall manifest is made from it
  SetupProfile profile;
};

// The compressed directory inflated whole, at most kMaxDirectorySize bytes;
// empty when it does not inflate.
std::optional<std::vector<uint8_t>> InflateDirectory(std::span<const uint8_t> packed);

// Every position and size is checked against the file; the directory is
// inflated to at most kMaxDirectorySize bytes.
SetupArchive ReadSetupArchive(const ArchiveFile& file);

}  // namespace pkstub
