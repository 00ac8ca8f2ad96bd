/*
 * Tests the read-ahead of archive members through a ring of slots, using an archive built by
 * `ManyMembers`. Each entry handed to `Take` comes back as Content, Failed or Stream. Stream is
 * expected for the member too large to read ahead and for indices past the list. The second test
 * checks that the reader can be dropped after any number of takes, and that an empty list works.
 */
#include "installer/setup/MemberReadAhead.h"

#include <gtest/gtest.h>

#include "installer/packer/ArchivePacker.h"
#include "installer/setup/SetupArchive.h"
#include "installer/tests/SampleArchive.h"
#include "installer/tests/TempFolder.h"

namespace {

using namespace pkstub;
using installer_test::Pattern;
using installer_test::TempFolder;
using State = MemberReadAhead::Member::State;

// An archive of `count` members, stored and compressed in turn, of sizes
// that vary, with member 1 damaged; and one member too large to be read ahead.
struct ManyMembers {
  TempFolder dir;
  std::vector<std::vector<uint8_t>> contents;
  std::optional<ArchiveFile> file;
  std::vector<SetupFileEntry> entries;

  // Sizes come from 1 + (i * 997) % 7000, so they vary: i=0 gives 1, i=1 gives 998, and i=8 gives
  // 978. Even indices are compressed and odd ones are stored.
  explicit ManyMembers(size_t count) {
    pkpack::ArchivePacker packer;
    packer.profile().setupID = "MANY";
    const size_t c = packer.addComponent("Alles", "", true, true);
    for (size_t i = 0; i < count; ++i) {
      contents.push_back(Pattern(1 + (i * 997) % 7000, static_cast<uint8_t>(i)));
      SetupFileEntry e;
      e.name = "f" + std::to_string(i);
      packer.addFile(c, e, contents.back(), /*compressed=*/i % 2 == 0);
    }
    // One byte over `kMostAhead`, so the tests expect this last member as Stream rather than
    // Content.
    contents.push_back(Pattern(MemberReadAhead::kMostAhead + 1, 9));
    SetupFileEntry large;
    large.name = "large";
    packer.addFile(c, large, contents.back());
    // With `corruptMember` set, the tests below expect entry 0 to come back Failed.
    file = ArchiveFile::Open(dir.write("a.bin", packer.build({}, {.corruptMember = true})));
    // The entries are read back from the built archive, so their positions are the ones the packer
    // wrote.
    entries = ReadSetupArchive(*file).profile.components[0].files;
  }
  // These are pointers into `entries`. A change made to an entry before this call, such as entry
  // 7's position, is what the reader sees.
  std::vector<const SetupFileEntry*> all() const {
    std::vector<const SetupFileEntry*> list;
    for (const auto& e : entries) list.push_back(&e);
    return list;
  }
};

TEST(MemberReadAhead, GivesEachMemberTakenInOrderAcrossTheRing) {
  // More than three times as many members as slots, so the ring is reused several times.
  ManyMembers m(3 * MemberReadAhead::kSlots + 5);
  ASSERT_EQ(m.entries.size(), m.contents.size());
  // A member whose region lies outside the archive.
  m.entries[7].position = static_cast<int32_t>(m.file->length());
  MemberReadAhead ahead(*m.file, m.all());
  for (size_t i = 0; i < m.entries.size(); ++i) {
    // Indices 3, 8, 13 and so on are skipped, so `Take` must still work when requests jump ahead
    // in increasing order.
    if (i % 5 == 3) continue;  // passed over, as kept files are
    SCOPED_TRACE(i);
    const auto got = ahead.Take(i);
    if (i == 0 || i == 7) {
      EXPECT_EQ(got.state, State::Failed);
    } else if (i + 1 == m.entries.size()) {
      EXPECT_EQ(got.state, State::Stream);
    } else {
      ASSERT_EQ(got.state, State::Content);
      EXPECT_EQ(std::vector<uint8_t>(got.content.begin(), got.content.end()), m.contents[i]);
    }
  }
  EXPECT_EQ(ahead.Take(m.entries.size()).state, State::Stream) << "past the list";
}

TEST(MemberReadAhead, EndsCleanlyWhereverTheCallerStops) {
  ManyMembers m(2 * MemberReadAhead::kSlots);
  // Stopping after none, one, or more than a full ring of takes. The loop starts at 1 because
  // entry 0 fails.
  for (size_t stopAfter : {size_t{0}, size_t{1}, MemberReadAhead::kSlots + 1}) {
    SCOPED_TRACE(stopAfter);
    MemberReadAhead ahead(*m.file, m.all());
    for (size_t i = 1; i <= stopAfter; ++i) EXPECT_EQ(ahead.Take(i).state, State::Content);
  }  // each one stops its thread, full ring or not
  MemberReadAhead none(*m.file, {});
  EXPECT_EQ(none.Take(0).state, State::Stream);
}

}  // namespace
