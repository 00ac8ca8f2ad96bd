// The records of the setup directory: the profile, its components and their
// file entries, in the packed record encoding. Fields the installer does not
// use are skipped on reading and written as zeros.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace records {
class RecordReader;
class RecordWriter;
}  // namespace records

namespace pkstub {

struct SetupFileEntry {
  std::string name;
  int32_t size = 0;       // installed length; 0 = nothing to extract
  double fileDate = 0;    // local time as an automation date
  std::string dirMacro;   // "$WinSysPath", "$WinPath", "$AppData", "$AppPath" ...
  std::string subFolder;
  int32_t position = 0;   // member in the archive file, from 1
  int32_t packedSize = 0;
  uint8_t compressed = 0;
  uint8_t slideshow = 0;
  uint8_t delete_ = 0;
  int32_t register_ = 0;
  uint8_t associate = 0;
  std::string extension;
  std::string className;
  std::string classDescription;
  uint8_t groupLink = 0;
  uint8_t desktopLink = 0;
  uint8_t quickLaunchLink = 0;
  uint8_t appPaths = 0;
  std::string linkName;
  int32_t streamIndex = 0;  // written by the packer, never read
  uint64_t writeTime = 0;   // FILETIME, UTC
  uint64_t accessTime = 0;
  uint8_t keepIfLarger = 0;
  // Set by the reader when name or subFolder would leave the target folder
  // (absolute, a drive, "..", control characters); such an entry is refused.
  bool unsafeTarget = false;
  bool operator==(const SetupFileEntry&) const = default;
};

struct SetupComponent {
  std::string name;
  std::string description;
  uint8_t selected = 0;
  uint8_t mandatory = 0;
  std::vector<SetupFileEntry> files;  // element i is file number i + 1
  int32_t fileCount = 0;
  bool operator==(const SetupComponent&) const = default;
};

struct SetupProfile {
  std::string title;
  std::string maker;
  uint8_t dirMode = 0;
  std::string notes;
  std::vector<SetupComponent> components;  // element i is component number i + 1
  int32_t componentCount = 0;
  std::vector<uint8_t> picture;
  int32_t pictureSize = 0;
  std::string setupID;
  uint8_t keepLarger = 0;
  uint8_t uninstallInfo = 0;
  uint8_t browserOffer = 0;
  bool operator==(const SetupProfile&) const = default;
};

// Readers fill records whose arrays are already sized: the array prefixes
// in the data are read past, and exactly as many elements are read as the
// arrays hold. The reader's ok() tells whether everything was there.
void ReadSetupFileEntry(records::RecordReader& r, SetupFileEntry& e);
void ReadSetupComponent(records::RecordReader& r, SetupComponent& c);
void ReadSetupProfile(records::RecordReader& r, SetupProfile& p);

// Writers emit at least one element for every array, as the reader expects
// an array sized from a count below 1 to hold one.
void WriteSetupFileEntry(records::RecordWriter& w, const SetupFileEntry& e);
void WriteSetupComponent(records::RecordWriter& w, const SetupComponent& c);
void WriteSetupProfile(records::RecordWriter& w, const SetupProfile& p);

// Encoded sizes of empty records: a file entry, and a component with its
// one file entry. No real record is smaller.
uint64_t MinFileEntrySize();
uint64_t MinComponentSize();

}  // namespace pkstub
