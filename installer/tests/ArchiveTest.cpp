/*
 * Tests reading a setup archive. A sample packed archive, alone or behind program bytes, must give
 * back its profile and members, and each damaged form must map to its own ArchiveError. The
 * helpers write bytes into a temporary folder, open them as an ArchiveFile and read them. Trailer
 * cases patch 4-byte fields counted from the trailer's start, and member cases alter one field of
 * a sound file entry and expect ReadMember to refuse it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "installer/setup/MemoryZlib.h"
#include "installer/setup/SetupArchive.h"
#include "installer/tests/SampleArchive.h"
#include "installer/tests/TempFolder.h"

namespace {

using namespace pkstub;
using installer_test::Pattern;
using installer_test::Sample;
using installer_test::ReadMember;
using installer_test::TempFolder;

// Throws instead of returning an error, so a file that cannot even be opened fails the test rather
// than being taken for an archive error.
SetupArchive ReadBytes(const TempFolder& dir, const std::vector<uint8_t>& bytes) {
  auto file = ArchiveFile::Open(dir.write("archive.bin", bytes));
  if (!file) throw std::runtime_error("cannot open the archive");
  return ReadSetupArchive(*file);
}

// Overwrites the four bytes at `at` with the int32 in host byte order.
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
// Trailer offsets count from the trailer's start, kSize bytes before the end of the file.
size_t TrailerField(const std::vector<uint8_t>& b, size_t offset) { return b.size() - ArchiveTrailer::kSize + offset; }

TEST(SetupArchive, PackedProfileAndMembersReadBackStandaloneAndBehindAProgram) {
  Sample s;
  // Size 0 gives the archive on its own; 777 puts it behind stub bytes, the way it sits behind the
  // installer program.
  for (size_t stubSize : {size_t{0}, size_t{777}}) {
    SCOPED_TRACE(stubSize);
    TempFolder dir;
    const auto bytes = s.packer.build(Pattern(stubSize, 9));
    auto file = ArchiveFile::Open(dir.write("setup.exe", bytes));
    ASSERT_TRUE(file);
    const SetupArchive a = ReadSetupArchive(*file);
    ASSERT_EQ(a.error, ArchiveError::None);

    // archiveStart is one-based, so behind a 777-byte stub the archive begins at 778.
    const int32_t start = static_cast<int32_t>(stubSize) + 1;
    EXPECT_EQ(a.trailer.archiveStart, start);
    EXPECT_EQ(a.trailer.directoryPos, start + a.trailer.dataSize);
    // Positions are one-based, so the directory ends just before 0-based index size-120, where the
    // signature starts: nothing lies between the directory and the trailer.
    EXPECT_EQ(a.trailer.directoryPos + a.trailer.directorySize, static_cast<int64_t>(bytes.size()) - 119);
    EXPECT_EQ(std::memcmp(&bytes[bytes.size() - 120], "KVS1", 4), 0);

    SetupProfile expected = s.packer.layOutProfile(start);
    for (auto& c : expected.components)
      for (auto& f : c.files) f.streamIndex = 0;  // not read
    expected.components[2].files.resize(1);       // no files: one empty entry in memory
    EXPECT_EQ(a.profile, expected);
    EXPECT_EQ(a.profile.components[1].description, "M\xC3\xB6" "bel und Fu\xC3\x9F" "b\xC3\xB6" "den");
    EXPECT_EQ(a.profile.components[2].fileCount, 0);

    const auto& main = a.profile.components[0].files;
    const auto& extra = a.profile.components[1].files;
    EXPECT_EQ(ReadMember(*file, main[0]), s.program);
    // This member is stored uncompressed, so its packed size equals its size, and it still reads
    // back.
    EXPECT_EQ(main[1].compressed, 0);
    EXPECT_EQ(main[1].packedSize, main[1].size);
    EXPECT_EQ(ReadMember(*file, main[1]), s.control);
    EXPECT_EQ(ReadMember(*file, extra[0]), s.thumbnail);
    // The uninstaller is stored once and listed twice.
    EXPECT_EQ(extra[1].position, main[2].position);
    EXPECT_EQ(ReadMember(*file, main[2]), s.uninstaller);
    EXPECT_EQ(ReadMember(*file, extra[1]), s.uninstaller);
    // A listed file with no content reads back as an empty vector, not as a failure.
    EXPECT_EQ(ReadMember(*file, extra[2]), std::vector<uint8_t>{});
  }
}

TEST(SetupArchive, DamageGivesItsErrorLevel) {
  using pkpack::Damage;
  struct Case {
    const char* what;
    Damage damage;
    ArchiveError error;
  };
  const Case cases[] = {
      {"sound", {}, ArchiveError::None},
      {"foreign signature", {.badSignature = true}, ArchiveError::Signature},
      {"last byte cut off", {.truncateBy = 1}, ArchiveError::Signature},
      {"chain ends after the counts", {.endChainAfterCounts = true}, ArchiveError::NoProfile},
      {"counts chunk points back at itself", {.countsNextPos = 1}, ArchiveError::NoProfile},
      {"more components than the directory holds", {.componentCount = INT32_MAX}, ArchiveError::NoProfile},
      {"more files than the directory holds", {.firstFileCount = INT32_MAX}, ArchiveError::NoProfile},
  };
  Sample s;
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadBytes(dir, s.packer.build({}, c.damage)).error, c.error);
  }
}

TEST(SetupArchive, TrailerAndDirectoryAreCheckedAgainstTheFile) {
  Sample s;
  const auto sound = s.packer.build(Pattern(50, 1));
  const int32_t length = static_cast<int32_t>(sound.size());
  struct Case {
    const char* what;
    size_t field;  // trailer offset patched with value
    int32_t value;
    ArchiveError error;
  };
  const Case cases[] = {
      {"directorySize 99", 16, 99, ArchiveError::DirectorySize},
      {"negative directorySize", 16, -1, ArchiveError::DirectorySize},
      {"directory beyond the end", 12, length, ArchiveError::Directory},
      {"directoryPos 0", 12, 0, ArchiveError::Directory},
      {"directoryPos negative", 12, INT32_MIN, ArchiveError::Directory},
      {"directory runs past the end", 16, INT32_MAX, ArchiveError::Directory},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = sound;
    PutI32(bytes, TrailerField(bytes, c.field), c.value);
    EXPECT_EQ(ReadBytes(dir, bytes).error, c.error);
  }

  SCOPED_TRACE("directory stream damaged");
  auto bytes = sound;
  int32_t pos;
  std::memcpy(&pos, &bytes[TrailerField(bytes, 12)], 4);
  // The stored position is one-based, so index pos+40 is offset 41 into the compressed stream;
  // flipping that byte must make the directory fail to read.
  bytes[static_cast<size_t>(pos) + 40] ^= 0xFF;
  EXPECT_EQ(ReadBytes(dir, bytes).error, ArchiveError::Directory);
}

TEST(SetupArchive, ShortFilesAndShortDirectoriesAreRefused) {
  TempFolder dir;
  // Files of 0, 50 and 119 bytes are all too short for the 120 bytes that end a sound archive.
  for (size_t n : {size_t{0}, size_t{50}, size_t{119}}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ReadBytes(dir, Pattern(n, 3)).error, ArchiveError::Signature);
  }

  // A stream of 110 bytes that inflates to 99.
  std::vector<uint8_t> bytes = Deflate(Pattern(99, 7), 0);
  ASSERT_GE(bytes.size(), 100u);
  ArchiveTrailer t;
  // The directory starts at the first byte, with no data before it.
  t.directoryPos = 1;
  t.dataSize = 0;
  t.directorySize = static_cast<int32_t>(bytes.size());
  t.AppendTo(bytes);
  // directorySize is at least 100 here, unlike the 99 refused above as DirectorySize, so the
  // refusal must come from the 99 inflated bytes.
  EXPECT_EQ(ReadBytes(dir, bytes).error, ArchiveError::Directory);
}

TEST(SetupArchive, ProfileWithoutComponentsHasNoSetup) {
  pkpack::ArchivePacker packer;
  packer.profile().title = "Leer";
  TempFolder dir;
  EXPECT_EQ(ReadBytes(dir, packer.build()).error, ArchiveError::NoProfile);
}

TEST(SetupArchive, MembersAreBoundedByTheFileAndTheDeclaredSize) {
  Sample s;
  TempFolder dir;
  auto file = ArchiveFile::Open(dir.write("a.bin", s.packer.build()));
  ASSERT_TRUE(file);
  const SetupFileEntry exe = ReadSetupArchive(*file).profile.components[0].files[0];
  const SetupFileEntry ocx = ReadSetupArchive(*file).profile.components[0].files[1];
  // The unaltered entry must read, so each failure below comes from its one change.
  ASSERT_EQ(ReadMember(*file, exe), s.program);

  struct Case {
    const char* what;
    SetupFileEntry entry;
  };
  auto with = [](SetupFileEntry e, auto change) {
    change(e);
    return e;
  };
  const Case cases[] = {
      {"inflates beyond size", with(exe, [](auto& e) { e.size -= 1; })},
      {"inflates short of size", with(exe, [](auto& e) { e.size += 1; })},
      {"negative size", with(exe, [](auto& e) { e.size = -1; })},
      {"position 0", with(exe, [](auto& e) { e.position = 0; })},
      {"position past the end", with(ocx, [&](auto& e) { e.position = static_cast<int32_t>(file->length()); })},
      {"negative packedSize", with(ocx, [](auto& e) { e.packedSize = -4; })},
      {"packedSize past the end", with(ocx, [](auto& e) { e.packedSize = INT32_MAX; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ReadMember(*file, c.entry));
  }

  auto damaged = ArchiveFile::Open(dir.write("b.bin", s.packer.build({}, {.corruptMember = true})));
  ASSERT_TRUE(damaged);
  // The entry comes from a sound build of the same sample; only the member's stored bytes differ
  // in the damaged build.
  EXPECT_FALSE(ReadMember(*damaged, exe));
}

}  // namespace
