/*
 * Tests FolderCursor on a fresh temporary folder. Moving along a chain of parts can create missing
 * folders, matches existing entries without regard to case, and refuses to pass through symbolic
 * links. A chain hundreds of levels deep stays within a small number of open descriptors.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/fs/FolderCursor.h"
#include "platform/fs/tests/FsTestFiles.h"

namespace stdfs = std::filesystem;
using fstest::Touch;
using winfs::FolderCursor;

namespace {

class Cursor : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X characters in place, so afterwards the string's own buffer holds
    // the name of the folder it made.
    std::string pattern = (stdfs::temp_directory_path() / "kv-cursor-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    root_ = pattern;
  }
  void TearDown() override { stdfs::remove_all(root_); }
  stdfs::path root_;
};

// Counts the entries of /proc/self/fd, so this works on Linux only. The tests compare only the
// difference between two counts.
size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : stdfs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST_F(Cursor, MakesFoldersAndFindsEntriesWithoutRegardToCaseButNeverThroughLinks) {
  Touch(root_ / "Data" / "Readme.TXT");
  Touch(root_ / "outside" / "x");
  stdfs::create_directory_symlink(root_ / "outside", root_ / "Data" / "lnk");
  stdfs::create_symlink(root_ / "outside" / "x", root_ / "Data" / "linked.txt");

  FolderCursor c(root_);
  ASSERT_GE(c.MoveTo({"data", "new", "deeper"}, true), 0);
  EXPECT_TRUE(stdfs::is_directory(root_ / "Data" / "new" / "deeper")) << "the existing folder of another case";
  ASSERT_GE(c.MoveTo({"DATA"}, false), 0);
  EXPECT_EQ(c.Entry("readme.txt"), "Readme.TXT");
  // A name with no real entry comes back as given; the link spelled in another case is not taken
  // as its match.
  EXPECT_EQ(c.Entry("LINKED.TXT"), "LINKED.TXT") << "a link is no entry to stand for";
  EXPECT_EQ(c.Entry("fresh.txt"), "fresh.txt");
  Touch(root_ / "Data" / "Fresh.txt");
  c.Added("Fresh.txt");
  EXPECT_EQ(c.Entry("FRESH.TXT"), "Fresh.txt") << "what the caller made is known without a new listing";

  // The link is the second part, so the move fails there, and nothing is created in the folder the
  // link points to.
  EXPECT_LT(c.MoveTo({"Data", "lnk", "deeper"}, true), 0);
  EXPECT_FALSE(stdfs::exists(root_ / "outside" / "deeper"));
  EXPECT_LT(c.MoveTo({"Data", "missing"}, false), 0);
  EXPECT_FALSE(stdfs::exists(root_ / "Data" / "missing"));
}

TEST_F(Cursor, LongChainsKeepFewDescriptorsAndEveryLevelCanBeReachedAgain) {
  const size_t before = OpenDescriptors();
  FolderCursor c(root_);
  std::vector<std::string> parts(320, "x");
  ASSERT_GE(c.MoveTo(parts, true), 0);
  // 320 levels with fewer than 100 new descriptors shows the cursor does not hold one descriptor
  // open per level.
  EXPECT_LT(OpenDescriptors() - before, 100u);
  // Back up the chain level by level, as a sorted list of files visits it.
  for (size_t depth = parts.size(); depth-- > 0;) {
    parts.pop_back();
    const int fd = c.MoveTo(parts, false);
    ASSERT_GE(fd, 0) << depth;
    ASSERT_EQ(::mkdirat(fd, "y", 0777), 0) << depth;
  }
  EXPECT_LT(OpenDescriptors() - before, 100u);
  EXPECT_TRUE(stdfs::is_directory(root_ / "x" / "x" / "y"));
}

}  // namespace
