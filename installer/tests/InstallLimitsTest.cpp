// The install engine at the limits of the file system: folder chains as
// long as a path may be, file times beyond what a file carries, and links
// planted inside the target folder.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include "installer/tests/InstallFixture.h"
#include "installer/tests/SampleArchive.h"

namespace {

using namespace pkstub;
using installer_test::InstallRoot;
using installer_test::RecordingPage;

using InstallLimits = InstallRoot;

const std::string kBadName = "Ung\xC3\xBCltiger Dateiname im Setuparchiv:";

std::string Chain(const std::string& part, size_t levels) {
  std::string sub;
  for (size_t i = 0; i < levels; ++i) sub += (i ? "\\" : "") + part;
  return sub;
}

struct Archive {
  pkpack::ArchivePacker packer;
  size_t component = packer.addComponent("Alles", "", true, true);

  void add(const std::string& name, const std::string& sub, const std::string& bytes, uint64_t time = 0) {
    SetupFileEntry e;
    e.name = name;
    e.subFolder = sub;
    e.writeTime = e.accessTime = time;
    packer.addFile(component, e, installer_test::Bytes(bytes));
  }
};

TEST_F(InstallLimits, FolderChainsLongerThanAPathAreRefusedBeforeAnyFolderIsMade) {
  // The Linux name of the install folder, and what a chain of "x" parts
  // (two bytes each) under it needs to reach a total of `length` bytes.
  winfs::MkDir("C:\\KEVOR");
  const size_t root = winfs::Resolve("C:\\KEVOR").native().size();
  auto chainFor = [&](char part, size_t length, std::string& name) {
    const size_t rest = length - root - 1;  // the folder parts and the file name
    const size_t levels = (rest - 5) / 2;
    name = std::string(rest - levels * 2, 'n');
    return Chain(std::string(1, part), levels);
  };
  std::string fits, tooLong;
  const std::string fitsChain = chainFor('a', PATH_MAX - 1, fits);
  const std::string tooLongChain = chainFor('b', PATH_MAX, tooLong);

  Archive a;
  a.add("deep.txt", Chain("d", 300), "three hundred levels");
  a.add(fits, fitsChain, "just fits");
  a.add(tooLong, tooLongChain, "one byte too long");
  a.add("far.txt", Chain("c", 2100), "beyond any path");
  a.add(std::string(NAME_MAX + 1, 'f'), "", "a name longer than a name may be");
  Load(a.packer.build());
  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);

  EXPECT_EQ(Read("C:\\KEVOR\\" + Chain("d", 300) + "\\deep.txt"), installer_test::Bytes("three hundred levels"));
  EXPECT_EQ(Read("C:\\KEVOR\\" + fitsChain + "\\" + fits), installer_test::Bytes("just fits"));
  ASSERT_EQ(State().ErrorList.size(), 3u);
  for (const std::string& error : State().ErrorList) EXPECT_EQ(error.rfind(kBadName, 0), 0u) << error;
  // A long path is named by its start and its end, not whole.
  const std::string far = *std::find_if(State().ErrorList.begin(), State().ErrorList.end(),
                                        [](const std::string& e) { return e.find("far.txt") != std::string::npos; });
  EXPECT_LT(far.size(), 600u) << far;
  EXPECT_NE(far.find("c\\c\\c"), std::string::npos) << far;
  EXPECT_NE(far.find(" ... "), std::string::npos) << far;
  EXPECT_NE(far.find("c\\far.txt"), std::string::npos) << far;
  EXPECT_FALSE(winfs::PathExists("C:\\KEVOR\\b"));
  EXPECT_FALSE(winfs::PathExists("C:\\KEVOR\\c"));
}

TEST_F(InstallLimits, FileTimesBeyondWhatAFileCarriesAreClamped) {
  constexpr uint64_t kEpoch = 116444736000000000ull;  // 1 Jan 1970 in 100 ns since 1601
  constexpr int64_t kOldest = INT32_MIN, kNewest = 15032385535;
  struct Case {
    uint64_t fileTime;
    int64_t seconds;
    long nanoseconds;
  };
  const Case cases[] = {
      {0, kOldest, 0},
      {kEpoch, 0, 0},
      {kEpoch + 12345678, 1, 234567800},
      {kEpoch - 1, -1, 999999900},
      {(1ull << 63) - 1, kNewest, 0},
      {1ull << 63, kNewest, 0},
      {UINT64_MAX, kNewest, 0},
  };
  Archive a;
  for (size_t i = 0; i < std::size(cases); ++i) a.add("t" + std::to_string(i) + ".txt", "", "time", cases[i].fileTime);
  Load(a.packer.build());
  // Twice: the second run compares the dates of the files the first one left.
  for (int run = 0; run < 2; ++run) {
    RecordingPage page;
    page.answer = kErrorCollect;
    InstallFiles(page);
    EXPECT_TRUE(State().ErrorList.empty());
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    struct stat st {};
    ASSERT_EQ(::stat(winfs::Resolve("C:\\KEVOR\\t" + std::to_string(i) + ".txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, cases[i].seconds);
    EXPECT_EQ(st.st_mtim.tv_nsec, cases[i].nanoseconds);
    EXPECT_EQ(st.st_atim.tv_sec, cases[i].seconds);
  }
}

TEST_F(InstallLimits, LinksInsideTheTargetAreNeitherFollowedNorWrittenThrough) {
  installer_test::TempFolder outside;
  winfs::MkDir("C:\\KEVOR");
  const auto target = winfs::Resolve("C:\\KEVOR");
  std::filesystem::create_directory_symlink(outside.path(), target / "lnk");
  outside.write("victim.txt", installer_test::Bytes("victim"));
  std::filesystem::create_symlink(outside.path() / "victim.txt", target / "planted.txt");

  Archive a;
  a.add("evil.txt", "lnk\\deeper", "evil");
  a.add("planted.txt", "", "ours");
  a.add("next.txt", "lnk", "evil");
  Load(a.packer.build());
  RecordingPage page;
  page.answer = kErrorCollect;
  InstallFiles(page);

  EXPECT_FALSE(std::filesystem::exists(outside.path() / "deeper"));
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "next.txt"));
  EXPECT_EQ(Read(winfs::ToWindows(outside.path() / "victim.txt")), installer_test::Bytes("victim"));
  // A link in the place of a file is replaced by the file.
  EXPECT_FALSE(std::filesystem::is_symlink(target / "planted.txt"));
  EXPECT_EQ(Read("C:\\KEVOR\\planted.txt"), installer_test::Bytes("ours"));
  // Each member below the link: the folder error, then the copy error.
  ASSERT_EQ(State().ErrorList.size(), 4u);
  EXPECT_EQ(State().ErrorList[0].rfind("Fehler beim Anlegen folgendes Verzeichnisses:\r\nC:\\KEVOR\\lnk\\deeper", 0), 0u);
  EXPECT_EQ(State().ErrorList[1].rfind("Fehler beim Kopieren einer Datei:", 0), 0u);
}

}  // namespace
