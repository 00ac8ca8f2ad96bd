// The records of the setup directory: the profile, its components and their
// file entries, in the packed record encoding, each described once by its
// field list. Fields the installer does not use are skipped on reading and
// written as zeros or empty strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/records/RecordFields.h"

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
  int32_t streamIndex = 0;  // written by the packer; the installer does not use it
  uint64_t writeTime = 0;   // FILETIME, UTC
  uint64_t accessTime = 0;
  uint8_t keepIfLarger = 0;
  // Set by the reader when name or subFolder would leave the target folder
  // (absolute, a drive, "..", control characters); such an entry is refused.
  bool unsafeTarget = false;
  bool operator==(const SetupFileEntry&) const = default;

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    using records::Unused, records::UnusedStrings;
    io(v.name, v.size, v.fileDate, Unused{4} /* version */, UnusedStrings{1}, Unused{2}, v.dirMacro, v.subFolder,
       UnusedStrings{1}, v.position, v.packedSize, v.compressed, Unused{1}, v.slideshow, v.delete_, v.register_,
       v.associate, v.extension, v.className, UnusedStrings{1}, v.classDescription, v.groupLink, v.desktopLink,
       v.quickLaunchLink, Unused{1}, v.appPaths, v.linkName, UnusedStrings{9}, records::WriteOnly{v.streamIndex}, v.writeTime,
       v.accessTime, v.keepIfLarger, Unused{29});
  }
  static void AfterRead(SetupFileEntry& e);
};

struct SetupComponent {
  std::string name;
  std::string description;
  uint8_t selected = 0;
  uint8_t mandatory = 0;
  std::vector<SetupFileEntry> files;  // element i is file number i + 1
  int32_t fileCount = 0;
  bool operator==(const SetupComponent&) const = default;

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    io(v.name, v.description, v.selected, v.mandatory, records::Presized{v.files}, v.fileCount,
       records::UnusedStrings{20}, records::Unused{160});
  }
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

  template <class Io, class Self>
  static void Fields(Io& io, Self& v) {
    using records::Unused, records::UnusedStrings;
    io(v.title, v.maker, v.dirMode, v.notes, Unused{1}, Unused{16} /* two dates */, Unused{1}, UnusedStrings{3},
       records::Presized{v.components}, v.componentCount, records::Presized{v.picture}, v.pictureSize,
       UnusedStrings{2}, Unused{1}, v.setupID, UnusedStrings{17}, v.keepLarger, v.uninstallInfo, v.browserOffer,
       Unused{1}, Unused{155});
  }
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
