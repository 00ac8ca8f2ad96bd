/*
 * Reads and writes the setup directory's profile, component and file-entry records field by field
 * in one fixed order. Each writer mirrors its reader: a field the reader skips is written as a
 * blank string or as zeros of the same width, so anything written reads back. Readers fill arrays
 * the caller has already sized and ignore the counts in the data. Writers always emit at least one
 * element per array. The minimum sizes come from encoding empty records once.
 */
#include "installer/setup/SetupRecords.h"

#include <algorithm>

#include "common/records/RecordReader.h"
#include "common/records/RecordWriter.h"
#include "installer/setup/SafeNames.h"

namespace pkstub {

namespace {

using records::RecordReader;
using records::RecordWriter;

// Stops at the first failed read, because once ok() is false further reads cannot succeed.
void SkipStrings(RecordReader& r, int n) {
  for (int i = 0; i < n && r.ok(); ++i) r.string();
}

void BlankStrings(RecordWriter& w, int n) {
  for (int i = 0; i < n; ++i) w.string("");
}

// A 64-bit time kept as two 32-bit halves, low first: low 1 and high 2 give 0x200000001.
uint64_t ReadFileTime(RecordReader& r) {
  uint64_t low = r.u32();
  uint64_t high = r.u32();
  return low | (high << 32);
}

void WriteFileTime(RecordWriter& w, uint64_t t) {
  w.u32(static_cast<uint32_t>(t));
  w.u32(static_cast<uint32_t>(t >> 32));
}

// The element counts of the prefix are not trusted: the arrays were sized
// before the record was read.
void SkipArrayPrefix(RecordReader& r) { r.arrayPrefix(); }

}  // namespace

// The order of reads is the record layout itself, and WriteSetupFileEntry must keep step with it.
// Each skip or unnamed string stands for a field that has to be passed over to reach the next one.
void ReadSetupFileEntry(RecordReader& r, SetupFileEntry& e) {
  e.name = r.string();
  e.size = r.i32();
  e.fileDate = r.f64();
  r.skip(4);  // file version
  r.string();
  r.skip(2);
  e.dirMacro = r.string();
  e.subFolder = r.string();
  r.string();
  e.position = r.i32();
  e.packedSize = r.i32();
  e.compressed = r.u8();
  r.skip(1);
  e.slideshow = r.u8();
  e.delete_ = r.u8();
  e.register_ = r.i32();
  e.associate = r.u8();
  e.extension = r.string();
  e.className = r.string();
  r.string();
  e.classDescription = r.string();
  e.groupLink = r.u8();
  e.desktopLink = r.u8();
  e.quickLaunchLink = r.u8();
  r.skip(1);
  e.appPaths = r.u8();
  e.linkName = r.string();
  SkipStrings(r, 9);
  r.skip(4);  // streamIndex
  e.writeTime = ReadFileTime(r);
  e.accessTime = ReadFileTime(r);
  e.keepIfLarger = r.u8();
  r.skip(29);
  // Computed after reading, so an entry is flagged whatever the data says. An empty name passes
  // the name test, and only the sub-folder test applies to it.
  e.unsafeTarget = (!e.name.empty() && !IsPlainFileName(e.name)) || !IsRelativeSubFolder(e.subFolder);
}

void WriteSetupFileEntry(RecordWriter& w, const SetupFileEntry& e) {
  w.string(e.name);
  w.i32(e.size);
  w.f64(e.fileDate);
  // The four zero bytes take the place that the reader skips as the file version.
  w.f32(0);
  w.string("");
  w.i16(0);
  w.string(e.dirMacro);
  w.string(e.subFolder);
  w.string("");
  w.i32(e.position);
  w.i32(e.packedSize);
  w.u8(e.compressed);
  w.u8(0);
  w.u8(e.slideshow);
  w.u8(e.delete_);
  w.i32(e.register_);
  w.u8(e.associate);
  w.string(e.extension);
  w.string(e.className);
  w.string("");
  w.string(e.classDescription);
  w.u8(e.groupLink);
  w.u8(e.desktopLink);
  w.u8(e.quickLaunchLink);
  w.u8(0);
  w.u8(e.appPaths);
  w.string(e.linkName);
  BlankStrings(w, 9);
  // Written here but only skipped on reading, so it never comes back into an entry.
  w.i32(e.streamIndex);
  WriteFileTime(w, e.writeTime);
  WriteFileTime(w, e.accessTime);
  w.u8(e.keepIfLarger);
  w.zeros(29);
}

void ReadSetupComponent(RecordReader& r, SetupComponent& c) {
  c.name = r.string();
  c.description = r.string();
  c.selected = r.u8();
  c.mandatory = r.u8();
  // The count in the data is passed over: exactly c.files.size() entries are read, and reading
  // stops early once the reader fails.
  SkipArrayPrefix(r);
  for (auto& f : c.files) {
    if (!r.ok()) break;
    ReadSetupFileEntry(r, f);
  }
  c.fileCount = r.i32();
  SkipStrings(r, 20);
  r.skip(160);
}

void WriteSetupComponent(RecordWriter& w, const SetupComponent& c) {
  w.string(c.name);
  w.string(c.description);
  w.u8(c.selected);
  w.u8(c.mandatory);
  // An empty list still writes a prefix of 1 and one blank entry, because a reader sized from a
  // count below 1 expects one element: no files gives prefix 1 plus one default entry.
  const uint32_t files = static_cast<uint32_t>(std::max<size_t>(c.files.size(), 1));
  w.arrayPrefix(files);
  for (const auto& f : c.files) WriteSetupFileEntry(w, f);
  if (c.files.empty()) WriteSetupFileEntry(w, SetupFileEntry{});
  w.i32(c.fileCount);
  BlankStrings(w, 20);
  w.zeros(160);
}

void ReadSetupProfile(RecordReader& r, SetupProfile& p) {
  p.title = r.string();
  p.maker = r.string();
  p.dirMode = r.u8();
  p.notes = r.string();
  r.skip(1);
  r.skip(16);  // two dates
  r.skip(1);
  SkipStrings(r, 3);
  SkipArrayPrefix(r);
  for (auto& c : p.components) {
    if (!r.ok()) break;
    ReadSetupComponent(r, c);
  }
  p.componentCount = r.i32();
  SkipArrayPrefix(r);
  // Reads exactly as many bytes as the picture array already holds, whatever the skipped prefix
  // said.
  auto picture = r.bytes(p.picture.size());
  std::copy(picture.begin(), picture.end(), p.picture.begin());
  p.pictureSize = r.i32();
  SkipStrings(r, 2);
  r.skip(1);
  p.setupID = r.string();
  SkipStrings(r, 17);
  p.keepLarger = r.u8();
  p.uninstallInfo = r.u8();
  p.browserOffer = r.u8();
  r.skip(1);
  r.skip(155);
}

void WriteSetupProfile(RecordWriter& w, const SetupProfile& p) {
  w.string(p.title);
  w.string(p.maker);
  w.u8(p.dirMode);
  w.string(p.notes);
  w.u8(0);
  w.f64(0);
  w.f64(0);
  w.u8(0);
  BlankStrings(w, 3);
  // The same rule of at least one element applies to the component and picture arrays as it does
  // to file entries.
  w.arrayPrefix(static_cast<uint32_t>(std::max<size_t>(p.components.size(), 1)));
  for (const auto& c : p.components) WriteSetupComponent(w, c);
  if (p.components.empty()) WriteSetupComponent(w, SetupComponent{});
  w.i32(p.componentCount);
  w.arrayPrefix(static_cast<uint32_t>(std::max<size_t>(p.picture.size(), 1)));
  w.bytes(p.picture);
  // An empty picture gives prefix 1 and one zero byte to fill it.
  if (p.picture.empty()) w.u8(0);
  w.i32(p.pictureSize);
  BlankStrings(w, 2);
  w.u8(0);
  w.string(p.setupID);
  BlankStrings(w, 17);
  w.u8(p.keepLarger);
  w.u8(p.uninstallInfo);
  w.u8(p.browserOffer);
  w.u8(0);
  w.zeros(155);
}

// Encodes a default entry once; the static is initialised on the first call only, and later calls
// return the stored size.
uint64_t MinFileEntrySize() {
  static const uint64_t size = [] {
    RecordWriter w;
    WriteSetupFileEntry(w, SetupFileEntry{});
    return w.size();
  }();
  return size;
}

// A default component writes one blank file entry, so this size includes that entry.
uint64_t MinComponentSize() {
  static const uint64_t size = [] {
    RecordWriter w;
    WriteSetupComponent(w, SetupComponent{});
    return w.size();
  }();
  return size;
}

}  // namespace pkstub
