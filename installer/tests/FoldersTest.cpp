/*
 * Tests the folder queries, runtime library placement, install records, the uninstall manifest and
 * sub-folder composition. The InstallerFolders fixture unsets APPDATA, TEMP and TMP and points the
 * installer folder at C:\\SETUP, so results do not depend on the host. Install records are kept in
 * InstalledFiles, found by FindRecord without regard to case, and written after the packed
 * directory by WriteUninstallManifest. ReadUninstallManifest returns the directory and the
 * records. Records it cannot read leave the directory alone. FolderBelow and its Linux-mapped form
 * must agree on which sub-folders are refused.
 */
#include <gtest/gtest.h>

#include "installer/setup/Components.h"

#include <cstdlib>
#include <optional>

#include "installer/setup/RuntimeLibrary.h"
#include "common/setup_archive/SafeNames.h"
#include "installer/setup/SystemFolders.h"
#include "installer/setup/UninstallManifest.h"
#include "installer/tests/SampleArchive.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/text/Strings.h"

namespace {

using namespace pkstub;
using installer_test::Pattern;

// A private user base and installer folder, and a clean environment, per test.
class InstallerFolders : public ::testing::Test {
 protected:
  // Saves the host's values before unsetting them, so TearDown can restore them.
  void SetUp() override {
    for (const char* v : {"APPDATA", "TEMP", "TMP"}) {
      if (const char* s = std::getenv(v)) saved_.emplace_back(v, s);
      unsetenv(v);
    }
    SetInstallerFolder("C:\\SETUP");
    winfs::MkDir("C:\\SETUP");
  }
  // APPDATA is unset first because a test may set it, and then the saved host values are put back.
  void TearDown() override {
    SetInstallerFolder("");
    unsetenv("APPDATA");
    for (const auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
  }

  // "<missing>" marks an absent file, which keeps the comparisons below simple.
  static std::string Content(std::string_view path) { return winfs::ReadFileBytes(path).value_or("<missing>"); }
  static void Write(std::string_view path, size_t bytes, char fill) {
    winfs::WriteFileBytes(path, std::string(bytes, fill));
  }

  winfs::ScopedUserBase base_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(InstallerFolders, PlatformFoldersAsQueried) {
  EXPECT_EQ(QuerySystemDir(), "C:\\WINDOWS\\SYSTEM32");
  EXPECT_EQ(QueryWindowsDir(), "C:\\WINDOWS");

  winfs::SetSystemDirectory("C:\\" + std::string(260, 'S'));  // does not fit the buffer
  // "C:\\" plus 260 characters, 263 in all, does not fit. The query then gives an empty string
  // rather than a cut-off path.
  EXPECT_EQ(QuerySystemDir(), "");

  winfs::SetSystemDirectory("C:\\SYS");
  // With APPDATA unset, the app data folder falls back to the system folder.
  EXPECT_EQ(GetAppDataDir(), "C:\\SYS");
  setenv("APPDATA", "C:\\Users\\k\\AppData", 1);
  EXPECT_EQ(GetAppDataDir(), "C:\\Users\\k\\AppData");
}

TEST_F(InstallerFolders, RuntimeLibraryIsWrittenOnlyWhenMissingAndCarriedInside) {
  struct Case {
    const char* what;
    std::optional<size_t> installed, carried;
    char expected;  // fill byte of the system folder's copy afterwards, 0 = none
  };
  // The cases show the limits. A carried copy must be larger than 1000 bytes to be written. An
  // installed copy of 1000 bytes or more is kept, and one of 999 bytes is replaced.
  const Case cases[] = {
      {"missing, carried", std::nullopt, 1001, 'c'},
      {"missing, carried copy too small", std::nullopt, 1000, 0},
      {"missing, not carried", std::nullopt, std::nullopt, 0},
      {"installed copy too small", 999, 2000, 'c'},
      {"installed", 1000, 2000, 'i'},
  };
  const std::string installed = "C:\\WINDOWS\\SYSTEM32\\" + std::string(RuntimeLibraryName);
  // A library beside the installer is never taken.
  Write("C:\\SETUP\\" + std::string(RuntimeLibraryName), 5000, 'b');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's copy so that each case starts from its own state.
    winfs::Kill(installed);
    if (c.installed) Write(installed, *c.installed, 'i');
    // A carried size of nullopt gives an empty vector, which counts as not carried.
    const std::vector<uint8_t> carried(c.carried.value_or(0), 'c');
    // The runtime library occupies the third resource slot.
    SetHelperResources({{}, {}, carried});
    EnsureRuntimeLibrary();
    // Clears the resources at once so that the next case does not inherit them.
    SetHelperResources({});
    const std::string after = Content(installed);
    if (c.expected == 0) EXPECT_EQ(after, "<missing>");
    else EXPECT_EQ(after.front(), c.expected);
  }
}

// Records are found by their name without regard to case, in the order they
// came, across the index's growth; Put replaces in place, Add keeps the
// first one found (as a manifest lists them).
TEST(InstallRecords, FoundByNameWithoutRegardToCaseInTheirOrder) {
  // Seven folders and a non-ASCII byte pair in each name, so that lookups must fold case beyond
  // plain ASCII.
  const auto name = [](size_t i) {
    return "C:\\KEVOR\\Ordner " + std::to_string(i % 7) + "\\Datei\xC3\xA4" + std::to_string(i);
  };
  for (const bool reserved : {false, true}) {
    InstalledFiles records;
    // Runs once with a reserved size and once without, to show that the index works either way.
    if (reserved) records.Reserve(100);
    constexpr size_t kMany = 1000;  // past every size the index starts at
    for (size_t i = 0; i < kMany; ++i) PutRecord(records, {name(i), static_cast<int64_t>(i), 0, 1});
    ASSERT_EQ(records.size(), kMany);
    for (size_t i = 0; i < kMany; ++i) {
      // Lookups use the upper-cased name, while the stored target keeps its original spelling.
      const InstalledFile* r = FindRecord(records, text::UCase(name(i)));
      ASSERT_TRUE(r) << i;
      EXPECT_EQ(r->size, static_cast<int64_t>(i));
      EXPECT_EQ(records[i].target, name(i));
    }
    EXPECT_FALSE(FindRecord(records, name(kMany)));
    EXPECT_FALSE(FindRecord(records, "C:\\KEVOR"));

    // The lower-cased name matches record 5, so PutRecord replaces that record and the count does
    // not grow.
    PutRecord(records, {text::LCase(name(5)), 99, 0, 2});  // replaces record 5 where it stands
    // Add appends even when the name is already present. FindRecord still returns the first entry,
    // size 6, while the new one sits at index 1000.
    records.Add({text::UCase(name(6)), 77, 0, 3});         // listed twice; the first is found
    ASSERT_EQ(records.size(), kMany + 1);
    EXPECT_EQ(records[5].size, 99);
    EXPECT_EQ(FindRecord(records, name(5))->checksum, 2u);
    EXPECT_EQ(FindRecord(records, name(6))->size, 6);
    EXPECT_EQ(records[kMany].size, 77);
    // After clear, the index must forget its entries as well, so the lookup fails and PutRecord
    // adds afresh.
    records.clear();
    EXPECT_FALSE(FindRecord(records, name(1)));
    PutRecord(records, {name(1), 1, 0, 1});
    EXPECT_EQ(records.size(), 1u);
  }
}

TEST_F(InstallerFolders, ManifestIsThePackedDirectoryWithARandomFirstByte) {
  // The pairs match 5 + 250 × unit, rounded to even at halves. For example, 0.25 gives 67.5, which
  // rounds to 68. 0.75 gives 192.5, which rounds to 192.
  const std::pair<double, int> bytes[] = {{0.0, 5}, {0.25, 68}, {0.5, 130}, {0.75, 192}, {0.99999, 255}};
  for (const auto& [unit, b] : bytes) EXPECT_EQ(ManifestFirstByte(unit), b) << unit;
  // No random draw yields a first byte below 5.
  for (int i = 0; i < 100; ++i) EXPECT_GE(ManifestFirstByte(TimeSeededRandom()), 5);

  winfs::MkDir("C:\\Projects");
  const auto path = UninstallManifestPath("C:\\Projects", "ZMX3D");
  // The manifest is named from the setup ID plus ".KEY", inside the given folder.
  ASSERT_EQ(path, "C:\\Projects\\ZMX3D.KEY");
  const auto packed = Pattern(300, 1);
  Write(*path, 10, 'x');  // replaced
  const InstalledFiles records{{"C:\\KEVOR\\a.txt", 12, 1700000000, 0xDEADBEEF}, {"C:\\KEVOR\\b c.txt", 0, -5, 1}};
  // With unit 0.5, the manifest's first byte is 130, replacing the packed directory's own first
  // byte.
  ASSERT_TRUE(WriteUninstallManifest(*path, packed, 0.5, records));
  std::string expected(packed.begin(), packed.end());
  expected[0] = static_cast<char>(130);
  // Each record is size, write time, checksum as eight lowercase hex digits, and target, separated
  // by tabs and ended by a newline. A checksum of 1 is written as "00000001".
  const std::string text = "12\t1700000000\tdeadbeef\tC:\\KEVOR\\a.txt\n0\t-5\t00000001\tC:\\KEVOR\\b c.txt\n";
  // The text is 69 bytes long, so its four-byte little-endian length is 69, 0, 0, 0, followed by
  // the "KVR1" mark.
  const std::string length{static_cast<char>(text.size()), 0, 0, 0};
  EXPECT_EQ(Content(*path), expected + text + length + "KVR1");
  const auto read = ReadUninstallManifest(*path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->packedDirectory, std::vector<uint8_t>(expected.begin(), expected.end()));
  ASSERT_EQ(read->records.size(), 2u);
  EXPECT_EQ(read->records[1].target, "C:\\KEVOR\\b c.txt");
  EXPECT_EQ(read->records[0].checksum, 0xDEADBEEFu);
  // A manifest of an older setup (no records) and damaged records read as the directory alone.
  const std::string damaged = expected + "x\tbad\n" + std::string{6, 0, 0, 0} + "KVR1";
  for (const std::string& bytes : {expected, damaged}) {
    ASSERT_TRUE(winfs::WriteFileBytes(*path, bytes));
    const auto old = ReadUninstallManifest(*path);
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->records.empty());
  }
}

TEST_F(InstallerFolders, ManifestNameStaysInsideTheManifestFolder) {
  // Empty names, dot names, separators, drive prefixes and control characters are refused, so that
  // the manifest cannot leave its folder.
  for (const char* id : {"", ".", "..", "..\\..\\Windows\\evil", "a/b", "C:evil", "tab\there"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(UninstallManifestPath("C:\\Projects", id));
  }
  // A trailing backslash on the folder is not doubled, and blanks and dots inside the ID are kept.
  EXPECT_EQ(UninstallManifestPath("C:\\Projects\\", "Zimmerix 3.0"), "C:\\Projects\\Zimmerix 3.0.KEY");
}

TEST_F(InstallerFolders, SubFoldersAreComposedBelowTheirRoot) {
  const struct {
    const char* sub;
    std::optional<std::string> folder;
  } cases[] = {
      {"", "C:\\KEVOR"},
      {" \\ ", "C:\\KEVOR"},
      {"\\Daten", "C:\\KEVOR\\Daten"},
      {"Daten/Bilder\\", "C:\\KEVOR\\Daten\\Bilder"},
      {"Daten\\.\\Bilder", std::nullopt},
      {"a\\..\\..\\x", std::nullopt},
      {"D:\\x", std::nullopt},
      {"\\\\server\\share", std::nullopt},
      {"/etc", std::nullopt},
      {"a\tb", std::nullopt},
  };
  // The root is mapped once, as the install engine does, before the Linux-form call.
  const std::filesystem::path mapped = winfs::ToLinux("C:\\KEVOR");
  for (const auto& c : cases) {
    EXPECT_EQ(FolderBelow("C:\\KEVOR", c.sub), c.folder) << c.sub;
    // The install engine's form, with the root mapped once: the same parts.
    EXPECT_EQ(FolderPartsBelowLinux(mapped, c.sub), FolderPartsBelow("C:\\KEVOR", c.sub)) << c.sub;
  }
}

}  // namespace
