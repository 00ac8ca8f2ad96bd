// What an install put in place, file by file: a later install and the
// uninstaller tell a file as installed from one the person changed since.
#pragma once

#include <cstdint>
#include <initializer_list>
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

// The records in the order they were added (the manifest's order), found by
// their name without regard to case through an index of the folded names, so
// that an install of many files stays linear. The index is one flat table of
// places and hashes (open addressing): a record costs it no allocation.
class InstalledFiles {
 public:
  InstalledFiles() = default;
  InstalledFiles(std::initializer_list<InstalledFile> records) {
    for (const InstalledFile& r : records) Add(r);
  }
  // The first record of `target`, or null.
  const InstalledFile* Find(std::string_view target) const;
  // Replaces the record of the same target in its place, or adds it at the end.
  void Put(InstalledFile record);
  // Adds it at the end even when the target has a record (as a manifest
  // lists them); Find keeps finding the first.
  void Add(InstalledFile record);

  // Room for `count` records in all, so that adding them moves none.
  void Reserve(size_t count);

  size_t size() const { return list_.size(); }
  bool empty() const { return list_.empty(); }
  void clear() {
    list_.clear();
    slots_.clear();
    indexed_ = 0;
  }
  const InstalledFile& operator[](size_t i) const { return list_[i]; }
  std::vector<InstalledFile>::const_iterator begin() const { return list_.begin(); }
  std::vector<InstalledFile>::const_iterator end() const { return list_.end(); }

 private:
  struct Slot {
    uint64_t hash = 0;  // of the folded name
    size_t place = 0;   // in list_, from 1; 0: empty
  };
  // The slot of a folded name: its record's, or the empty one it would take.
  size_t slotOf(std::string_view folded, uint64_t hash) const;
  // Indexes list_'s last record, whose name has no record yet.
  void index(uint64_t hash);
  void rebuild(size_t slots);

  std::vector<InstalledFile> list_;
  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  size_t indexed_ = 0;
};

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
// The checksum a record carries of content that continues, after the bytes
// `before` stands for (0 for none), with `bytes`.
uint32_t ContentChecksum(std::string_view bytes, uint32_t before = 0);

// The record of `target` (names compared without regard to case), or null.
const InstalledFile* FindRecord(const InstalledFiles& records, std::string_view target);
// Adds the record, replacing one of the same target.
void PutRecord(InstalledFiles& records, InstalledFile record);

// The records as the manifest carries them, and back; none for a damaged text.
std::string EncodeRecords(const InstalledFiles& records);
std::optional<InstalledFiles> DecodeRecords(std::string_view text);

}  // namespace pkstub
