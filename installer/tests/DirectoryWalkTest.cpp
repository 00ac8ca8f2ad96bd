/*
 * Tests LoadSetupProfile, which reads a serialized chain of directory chunks into a SetupProfile.
 * The first chunk holds the counts that size the component, file and picture arrays. Each header's
 * nextPos leads to the next header, and the walk stops wherever that link does not point forward
 * inside the data. Unknown chunk types are skipped, and counts the data cannot hold end the walk
 * before any sizing. A cut-off chain keeps whatever was already read. The path overload refuses
 * files shorter than ten bytes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "installer/packer/ArchivePacker.h"
#include "common/setup_archive/SetupDirectory.h"
#include "installer/tests/SampleArchive.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"

namespace {

using namespace pkstub;
using pkpack::DirectoryChunk;
using pkpack::SerializeChunks;

// The sample's chunks: counts (3 components) then the profile.
std::vector<DirectoryChunk> SampleChunks() { return installer_test::Sample().packer.directoryChunks(); }

// A chunk of a type the walk does not read, carrying 12 filler bytes, used to show that such
// chunks are skipped.
DirectoryChunk UnknownChunk() {
  DirectoryChunk c;
  c.header.chunkType = 7;
  c.data.assign(12, 0xEE);
  return c;
}

TEST(DirectoryWalk, ChainEndsWhereNextPosDoesNotLeadForwardInside) {
  // nextPos of the type-1 chunk (header at 1); the profile chunk follows it.
  const auto chunks = SampleChunks();
  // The total serialized length: a nextPos equal to or beyond it points outside the data.
  const int32_t length = static_cast<int32_t>(SerializeChunks(chunks).size());
  // A chunk header occupies the 32 bytes just before its dataPos, so this is where the profile
  // chunk's header begins.
  const int32_t profileAt = chunks[1].header.dataPos - 32;
  struct Case {
    const char* what;
    int32_t nextPos;
    bool profileRead;
  };
  // Only the true header position continues the walk. Pointing at the current header, at zero,
  // backwards, at the end or past the end all stop it.
  const Case cases[] = {
      {"next header", profileAt, true},
      {"current position", 1, false},
      {"zero", 0, false},
      {"negative", -5, false},
      {"inflated length", length, false},
      {"inflated length + 1", length + 1, false},
      {"far beyond", INT32_MAX, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case edits a fresh copy, so that edits never add up across cases.
    auto edited = chunks;
    edited[0].header.nextPos = c.nextPos;
    SetupProfile p;
    ASSERT_TRUE(LoadSetupProfile(SerializeChunks(edited), p));
    // The type-1 chunk itself was read either way.
    EXPECT_EQ(p.components.size(), 3u);
    // componentCount and title live in the profile chunk, so they stay 0 and empty when the link
    // stops the walk.
    EXPECT_EQ(p.componentCount, c.profileRead ? 3 : 0);
    EXPECT_EQ(p.title, c.profileRead ? "3D-Zimmerix Setup" : "");
  }
}

TEST(DirectoryWalk, UnknownChunksAreSkippedAndBackwardLinksStop) {
  auto chunks = SampleChunks();
  chunks.insert(chunks.begin() + 1, UnknownChunk());
  // Positions are recomputed so that the inserted chunk's offsets and links agree with the
  // serialized layout.
  pkpack::AssignChunkPositions(chunks);
  SetupProfile p;
  ASSERT_TRUE(LoadSetupProfile(SerializeChunks(chunks), p));
  EXPECT_EQ(p.componentCount, 3);

  // Both targets lie before the unknown chunk's own header: the first header at 1, and one byte
  // before its own header. Either one stops the walk before the profile.
  for (int32_t back : {1, chunks[1].header.dataPos - 32 - 1}) {
    SCOPED_TRACE(back);
    auto edited = chunks;
    edited[1].header.nextPos = back;
    SetupProfile q;
    ASSERT_TRUE(LoadSetupProfile(SerializeChunks(edited), q));
    EXPECT_EQ(q.componentCount, 0);
  }
}

TEST(DirectoryWalk, ArraysAreSizedFromTheCountsChunk) {
  const auto chunks = SampleChunks();
  SetupProfile p;
  ASSERT_TRUE(LoadSetupProfile(SerializeChunks(chunks), p));
  ASSERT_EQ(p.components.size(), 3u);
  EXPECT_EQ(p.components[0].files.size(), 3u);
  EXPECT_EQ(p.components[1].files.size(), 3u);
  // A component without files holds one empty entry that no loop visits.
  EXPECT_EQ(p.components[2].files.size(), 1u);
  EXPECT_EQ(p.components[2].fileCount, 0);
  EXPECT_EQ(p.components[2].files[0], SetupFileEntry{});
  // The picture array is sized from the counts chunk, 123 bytes in the sample.
  EXPECT_EQ(p.picture.size(), 123u);
  EXPECT_EQ(p.pictureSize, 123);

  // A chain that ends before any chunk keeps the one-element arrays.
  auto none = chunks;
  // With the first signature zeroed, no chunk is accepted. The load still returns true.
  none[0].header.signature = 0;
  SetupProfile q;
  ASSERT_TRUE(LoadSetupProfile(SerializeChunks(none), q));
  EXPECT_EQ(q.components.size(), 1u);
  EXPECT_EQ(q.components[0].files.size(), 1u);
  EXPECT_EQ(q.picture.size(), 1u);
  EXPECT_EQ(q.componentCount, 0);
}

TEST(DirectoryWalk, CountsTheDirectoryCannotHoldEndTheWalkBeforeSizing) {
  struct Case {
    const char* what;
    int32_t count;
    int32_t firstFiles;
    int32_t pictureSize;
  };
  // Each case gives a count too large for the data, for components, for the first component's
  // files or for the picture. Each ends the walk with every array left at one element.
  const Case cases[] = {
      {"components", INT32_MAX, 3, 123},
      {"components just beyond the integers", 100000, 3, 123},
      {"files", 3, INT32_MAX, 123},
      {"picture", 3, 3, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto chunks = SampleChunks();
    chunks[0].header.count = c.count;
    chunks[0].header.pictureSize = c.pictureSize;
    // The first four bytes of the counts chunk's data hold the first component's file count,
    // copied in host byte order.
    std::memcpy(chunks[0].data.data(), &c.firstFiles, 4);
    SetupProfile p;
    ASSERT_TRUE(LoadSetupProfile(SerializeChunks(chunks), p));
    EXPECT_EQ(p.components.size(), 1u);
    EXPECT_EQ(p.picture.size(), 1u);
    EXPECT_EQ(p.componentCount, 0);
  }
}

TEST(DirectoryWalk, TruncatedProfileKeepsWhatWasRead) {
  auto bytes = SerializeChunks(SampleChunks());
  bytes.resize(bytes.size() - 200);  // inside the trailing fields of the profile
  SetupProfile p;
  ASSERT_TRUE(LoadSetupProfile(bytes, p));
  // Fields read before the cut remain set.
  EXPECT_EQ(p.title, "3D-Zimmerix Setup");
  EXPECT_EQ(p.componentCount, 3);
  EXPECT_EQ(p.components[0].files[0].name, "zimview.exe");
}

// Tests the path overload, which reads the directory from a file.
TEST(DirectoryWalk, DirectoryFileMustHoldTenBytes) {
  winfs::ScopedUserBase base;
  const auto dir = SerializeChunks(SampleChunks());
  winfs::WriteFileBytes("C:\\dir.tmp", std::string(dir.begin(), dir.end()));
  winfs::WriteFileBytes("C:\\nine.tmp", std::string(9, '\1'));
  winfs::WriteFileBytes("C:\\ten.tmp", std::string(10, '\0'));
  SetupProfile p;
  // An empty path, a missing file and a file of nine bytes are all refused.
  EXPECT_FALSE(LoadSetupProfile("", p));
  EXPECT_FALSE(LoadSetupProfile("C:\\missing.tmp", p));
  EXPECT_FALSE(LoadSetupProfile("C:\\nine.tmp", p));
  // Ten zero bytes are accepted, but no chunk is read from them.
  EXPECT_TRUE(LoadSetupProfile("C:\\ten.tmp", p));
  EXPECT_EQ(p.componentCount, 0);
  // The lookup ignores case, so "c:\\DIR.TMP" finds the file written as "C:\\dir.tmp".
  EXPECT_TRUE(LoadSetupProfile("c:\\DIR.TMP", p));
  EXPECT_EQ(p.componentCount, 3);
}

}  // namespace
