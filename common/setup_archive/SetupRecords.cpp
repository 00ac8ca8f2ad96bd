/*
 * The read and write functions pass each record to the generic record reader and writer, which
 * follow its Fields list; the minimum sizes come from the same lists.
 */
#include "common/setup_archive/SetupRecords.h"

#include "common/setup_archive/SafeNames.h"

namespace pkstub {

void SetupFileEntry::AfterRead(SetupFileEntry& e) {
  // An empty name is not flagged, but the sub-folder is always checked; an empty sub-folder passes
  // as a single empty part.
  e.unsafeTarget = (!e.name.empty() && !IsPlainFileName(e.name)) || !IsRelativeSubFolder(e.subFolder);
}

void ReadSetupFileEntry(records::RecordReader& r, SetupFileEntry& e) { records::ReadRecord(r, e); }
void ReadSetupComponent(records::RecordReader& r, SetupComponent& c) { records::ReadRecord(r, c); }
void ReadSetupProfile(records::RecordReader& r, SetupProfile& p) { records::ReadRecord(r, p); }

void WriteSetupFileEntry(records::RecordWriter& w, const SetupFileEntry& e) { records::WriteRecord(w, e); }
void WriteSetupComponent(records::RecordWriter& w, const SetupComponent& c) { records::WriteRecord(w, c); }
void WriteSetupProfile(records::RecordWriter& w, const SetupProfile& p) { records::WriteRecord(w, p); }

uint64_t MinFileEntrySize() { return records::MinSize<SetupFileEntry>(); }
uint64_t MinComponentSize() { return records::MinSize<SetupComponent>(); }

}  // namespace pkstub
