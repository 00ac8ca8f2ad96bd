/*
 * Checks ReadBuffer, which gathers a read's bytes in memory, moves them into a private spill file
 * once they pass a threshold, and hands them back as copies, ranges or a saved file. Each test
 * runs with the threshold at 1000 bytes and a scoped user base holding the destination folder, and
 * feeds bytes in 333-byte pieces as a network would. The tests check that content survives
 * spilling and every save route, that spill files are private and go with the buffer, that failed
 * saves and spills lose nothing, and that saves follow no planted link.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/fs/Beneath.h"
#include "platform/fs/Folders.h"
#include "platform/net/ReadBuffer.h"

namespace nettest {
namespace {

namespace fs = std::filesystem;
using net::ReadBuffer;

std::string Pattern(size_t n, int seed = 7) {
  std::string s(n, '\0');
  // Byte i is (i * 131 + seed) cut to 8 bits; 131 is odd, so all 256 values come before any
  // repeats. With seed 7: 7, 138, then 269 - 256 = 13.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 131 + seed);
  return s;
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string Text(const ReadBuffer& b, int64_t n) {
  const auto v = b.copy(n);
  return std::string(v.begin(), v.end());
}

size_t FilesIn(const fs::path& dir) {
  std::error_code ec;
  size_t n = 0;
  // Counts entries; a folder that is missing or cannot be read counts 0.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  // Permission bits only, or 0 when stat fails.
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class ReadBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dest_ = base_.path() / "out";
    fs::create_directories(dest_);
  }

  // Appends in uneven pieces, as a network delivers them.
  static void Fill(ReadBuffer& b, const std::string& bytes) {
    // 900 bytes arrive as 333, 333 and 234. An ASSERT failure here leaves only Fill, so the
    // calling test goes on.
    for (size_t at = 0; at < bytes.size(); at += 333) {
      const size_t n = std::min<size_t>(333, bytes.size() - at);
      ASSERT_TRUE(b.append(reinterpret_cast<const uint8_t*>(bytes.data() + at), n));
    }
  }

  winfs::ScopedUserBase base_;
  fs::path dest_;
  // Held for every test: 900 bytes stay in memory, 5000 spill.
  ReadBuffer::ScopedSpillThreshold spill_{1000};
};

TEST_F(ReadBufferTest, ContentSurvivesSpillingAndEverySaveRoute) {
  struct Case {
    const char* name;
    size_t size;
    bool seal;
    int64_t saveBytes;
    bool spills;
  };
  // A saveBytes below the size saves only that many leading bytes; the unsealed cases save without
  // seal having been called.
  const Case cases[] = {
      {"in memory", 900, true, 900, false},
      {"spilled, whole", 5000, true, 5000, true},
      {"spilled, still growing", 5000, false, 5000, true},
      {"spilled, first part only", 5000, true, 1234, true},
      {"spilled in several writes, growing", 1200000, false, 1100000, true},
      {"spilled in several writes, whole", 1200000, true, 1200000, true},
  };
  // A file written the ordinary way sets the mode a saved download must have.
  const fs::path plain = dest_ / "plain";
  // Created with the process's default mode, which a saved file must match.
  std::ofstream(plain) << "x";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Pattern(c.size);
    const fs::path target = dest_ / (std::string(c.name) + ".bin");
    {
      ReadBuffer b;
      Fill(b, bytes);
      if (c.seal) b.seal();
      EXPECT_EQ(b.spilled(), c.spills);
      EXPECT_EQ(b.size(), static_cast<int64_t>(c.size));
      EXPECT_EQ(Text(b, 10), bytes.substr(0, 10));
      EXPECT_EQ(Text(b, b.size()), bytes);
      ASSERT_TRUE(b.saveTo(target, c.saveBytes));
      EXPECT_EQ(FileText(target), bytes.substr(0, static_cast<size_t>(c.saveBytes)));
      EXPECT_EQ(ModeOf(target), ModeOf(plain));
      // A spilled buffer keeps exactly one spill file while it lives.
      EXPECT_EQ(FilesIn(ReadBuffer::SpillFolder()), c.spills ? 1u : 0u);
      for (const auto& e : fs::directory_iterator(dest_))
        EXPECT_NE(e.path().filename().string().front(), '.') << "a temporary file is left beside the target";
      // The bytes stay readable after a save.
      EXPECT_EQ(Text(b, b.size()), bytes);
      EXPECT_FALSE(fs::exists(target.string() + ".part"));
    }
    // The saved file outlives the buffer, while the spill file goes with it.
    EXPECT_EQ(FileText(target), bytes.substr(0, static_cast<size_t>(c.saveBytes))) << "outlives the buffer";
    EXPECT_EQ(FilesIn(ReadBuffer::SpillFolder()), 0u) << "no spill file is left behind";
  }
}

TEST_F(ReadBufferTest, SpillFilesArePrivate) {
  ReadBuffer b;
  Fill(b, Pattern(3000));
  ASSERT_TRUE(b.spilled());
  EXPECT_EQ(ModeOf(ReadBuffer::SpillFolder()), 0700u);
  ASSERT_EQ(FilesIn(ReadBuffer::SpillFolder()), 1u);
  EXPECT_EQ(ModeOf(fs::directory_iterator(ReadBuffer::SpillFolder())->path()), 0600u);
}

TEST_F(ReadBufferTest, AFailedSaveLeavesNothingAndKeepsTheContent) {
  ReadBuffer b;
  const std::string bytes = Pattern(5000);
  Fill(b, bytes);
  b.seal();
  const fs::path target = dest_ / "missing" / "x.bin";
  // The folder above the target does not exist, so the save fails.
  EXPECT_FALSE(b.saveTo(target, b.size()));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_EQ(Text(b, b.size()), bytes);
  // A later save to a good place still works.
  ASSERT_TRUE(b.saveTo(dest_ / "x.bin", b.size()));
  EXPECT_EQ(FileText(dest_ / "x.bin"), bytes);
}

TEST_F(ReadBufferTest, BytesThatCannotBeSpilledAreRefused) {
  // A plain file where the spill folder belongs: no spill file can be made.
  fs::remove_all(ReadBuffer::SpillFolder());
  // A plain file where the folder belongs makes every spill impossible.
  std::ofstream(ReadBuffer::SpillFolder()) << "in the way";
  ReadBuffer b;
  const std::string first = Pattern(800);
  Fill(b, first);
  // 800 more bytes would make 1600, past the 1000 threshold, so a spill is needed and fails; the
  // append is refused whole and the first 800 stay as they were.
  EXPECT_FALSE(b.append(reinterpret_cast<const uint8_t*>(first.data()), 800));
  EXPECT_EQ(b.size(), 800);
  EXPECT_EQ(Text(b, b.size()), first);
}

// A range of the bytes, from memory blocks, the spill file and its tail.
TEST_F(ReadBufferTest, ARangeOfTheBytes) {
  for (const size_t size : {900u, 5000u, 1200000u}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    ReadBuffer b;
    Fill(b, bytes);
    // Ranges cross the 333-byte pieces and the threshold; one runs 50 bytes past the end and is
    // cut there, and {20, 10} yields nothing.
    const std::pair<int64_t, int64_t> ranges[] = {
        {0, 10}, {5, 700}, {333, 666}, {400, 899}, {899, 900}, {0, static_cast<int64_t>(size)},
        {static_cast<int64_t>(size) - 7, static_cast<int64_t>(size) + 50}, {20, 10}};
    for (const auto& [from, to] : ranges) {
      SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to));
      std::string got;
      // The callback always continues, so the walk must report success.
      EXPECT_TRUE(b.forEachBlock(from, to, [&](std::span<const uint8_t> s) {
        got.append(reinterpret_cast<const char*>(s.data()), s.size());
        return true;
      }));
      const auto end = std::min<size_t>(static_cast<size_t>(to), size);
      EXPECT_EQ(got, static_cast<size_t>(from) < end ? bytes.substr(static_cast<size_t>(from), end - from) : "");
    }
  }
}

// With the destination known, the spill file is made hidden beside it and
// saving is a rename in that folder: the saved file is the spill file. It
// replaces the destination as every save does: the old file's mode is kept
// and a temporary file a killed save left is swept.
TEST_F(ReadBufferTest, SpillsBesideAKnownDestinationAndSavesByARename) {
  const fs::path dl = base_.path() / "c" / "dl";
  fs::create_directories(dl);
  std::ofstream(dl / "big.bin") << "old";
  ::chmod((dl / "big.bin").c_str(), 0640);
  // A temporary file named as a killed save would leave it; spilling beside big.bin must sweep it.
  const fs::path stale = dl / (winfs::TempPrefixFor("big.bin") + "Stale1");
  std::ofstream(stale) << "left by a killed save";
  // DL in capitals still reaches the lower-case dl folder.
  const winfs::Beneath dest = winfs::ResolvePrivate("C:\\DL\\big.bin");
  const std::string bytes = Pattern(5000);
  ino_t spillInode = 0;
  {
    ReadBuffer b;
    // Set before the first append, so the spill file is created in dl.
    b.spillBeside(dest);
    Fill(b, bytes);
    b.seal();
    ASSERT_TRUE(b.spilled());
    EXPECT_EQ(FilesIn(ReadBuffer::SpillFolder()), 0u);
    EXPECT_FALSE(fs::exists(stale));
    // The old big.bin and the hidden spill file; the stale file is gone.
    ASSERT_EQ(FilesIn(dl), 2u);
    fs::path spill;
    for (const auto& e : fs::directory_iterator(dl))
      if (e.path().filename() != "big.bin") spill = e.path();
    EXPECT_EQ(spill.filename().string().front(), '.');
    EXPECT_EQ(ModeOf(spill), 0600u);
    struct stat st {};
    ASSERT_EQ(::stat(spill.c_str(), &st), 0);
    spillInode = st.st_ino;
    ASSERT_TRUE(b.saveTo(dest, b.size()));
  }
  const fs::path saved = base_.path() / "c" / "dl" / "big.bin";
  struct stat st {};
  ASSERT_EQ(::stat(saved.c_str(), &st), 0);
  // The same inode shows the save renamed the spill file instead of copying it.
  EXPECT_EQ(st.st_ino, spillInode);
  // The replaced file's 0640 mode carries over, though the spill file was 0600.
  EXPECT_EQ(ModeOf(saved), 0640u);
  EXPECT_EQ(FileText(saved), bytes);
  EXPECT_EQ(FilesIn(base_.path() / "c" / "dl"), 1u);

  // A destination whose folder is missing: the private spill folder serves.
  ReadBuffer b;
  // This folder is missing, so the spill file goes to the private spill folder.
  b.spillBeside(winfs::ResolvePrivate("C:\\nowhere\\x.bin"));
  Fill(b, bytes);
  EXPECT_EQ(FilesIn(ReadBuffer::SpillFolder()), 1u);
}

// Links planted where a save writes: the folder link is not followed, a
// link at the destination's name is replaced, nothing outside changes.
TEST_F(ReadBufferTest, SavesFollowNoPlantedLink) {
  const fs::path outside = base_.path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "victim") << "keep";
  const fs::path dl = base_.path() / "c" / "dl";
  fs::create_directories(dl);
  // dl/link leads outside, and both x.bin and x.bin.part point at the victim file.
  fs::create_directory_symlink(outside, dl / "link");
  fs::create_symlink(outside / "victim", dl / "x.bin");
  fs::create_symlink(outside / "victim", dl / "x.bin.part");
  for (const size_t size : {500u, 5000u}) {  // in memory, spilled
    SCOPED_TRACE(size);
    ReadBuffer b;
    // Spilling toward a path through the link must create nothing outside.
    b.spillBeside(winfs::ResolvePrivate("C:\\dl\\link\\victim"));
    Fill(b, Pattern(size));
    b.seal();
    // A save through the folder link is refused.
    EXPECT_FALSE(b.saveTo(winfs::ResolvePrivate("C:\\dl\\link\\victim"), b.size()));
    ASSERT_TRUE(b.saveTo(winfs::ResolvePrivate("C:\\dl\\x.bin"), b.size()));
    // The link at x.bin is replaced by a regular file holding the bytes.
    EXPECT_FALSE(fs::is_symlink(dl / "x.bin"));
    EXPECT_EQ(FileText(dl / "x.bin"), Pattern(size));
  }
  // The victim keeps its content, and no file appears beside it.
  EXPECT_EQ(FileText(outside / "victim"), "keep");
  EXPECT_EQ(FilesIn(outside), 1u);
}

}  // namespace
}  // namespace nettest
