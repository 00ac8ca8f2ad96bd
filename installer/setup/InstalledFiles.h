// What an install put in place, file by file: a later install and the
// uninstaller tell a file as installed from one the person changed since.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pkstub {

struct InstalledFile {
  std::string target;     // the full Windows-style name the install wrote
  int64_t size = 0;
  int64_t writeTime = 0;  // seconds since 1970
  uint32_t checksum = 0;  // CRC-32 of the content
};
using InstalledFiles = std::vector<InstalledFile>;

// The record of the regular file `leaf` in the folder `dir` (read whole);
// none for anything else or an unreadable file.
std::optional<InstalledFile> RecordFile(int dir, const std::string& leaf, std::string target);
// The content is still the one recorded (size and checksum; a new time alone
// changes nothing).
bool StillAsRecorded(const InstalledFile& record, int dir, const std::string& leaf);

// The same for a full name, opened as ResolveChosen does (Beneath.h).
std::optional<InstalledFile> RecordPlacedFile(const std::string& target);
bool PlacedAsRecorded(const InstalledFile& record);
// The record of bytes the installer carries, as they would be written to `target`.
InstalledFile RecordBytes(std::string target, std::string_view bytes);

// The record of `target` (names compared without regard to case), or null.
const InstalledFile* FindRecord(const InstalledFiles& records, std::string_view target);
// Adds the record, replacing one of the same target.
void PutRecord(InstalledFiles& records, InstalledFile record);

// The records as the manifest carries them, and back; none for a damaged text.
std::string EncodeRecords(const InstalledFiles& records);
std::optional<InstalledFiles> DecodeRecords(std::string_view text);

}  // namespace pkstub
