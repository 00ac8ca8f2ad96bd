/*
 * Checks how GetDatabasePath picks the data root. A system-folder ini file whose first line names
 * an existing path wins. Otherwise it uses a DATABASE folder beside the library that holds both
 * TEXTURES and OBJECTS, and writes that path into the ini file. Otherwise it creates KV3DTMP under
 * AppPath and returns that. Each test runs inside a scoped base folder whose "c" subfolder is
 * reached as drive C:, so the expected Windows paths are checked through std::filesystem.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "controls/services/Mod_Global.h"
#include "platform/fs/Folders.h"

using namespace kevor::Mod_Global;
namespace stdfs = std::filesystem;

namespace {

class DataRoot : public ::testing::Test {
 protected:
  winfs::ScopedUserBase base;
  stdfs::path c = base.path() / "c";
  // The file the tests expect to remember the database path, under SYSTEM32 of drive C.
  stdfs::path ini = c / "WINDOWS" / "SYSTEM32" / "kv_tom32.ini";

  void SetUp() override {
    // The module folder decides where the library-side DATABASE is looked for, and AppPath decides
    // where KV3DTMP is made.
    winfs::SetModuleFolder("C:\\KEVOR");
    AppPath = "C:\\Work";
    stdfs::create_directories(c / "Work");
  }
  // AppPath is library state shared by the tests on this thread, so it is cleared to keep it from
  // leaking into the next test.
  void TearDown() override { AppPath.clear(); }

  void Write(const stdfs::path& p, const std::string& bytes) {
    stdfs::create_directories(p.parent_path());
    // Binary mode writes "\r\n" byte for byte, so the line endings the ini reader sees are exactly
    // the ones in the test.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const stdfs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // With objects false only TEXTURES exists, and the tests show that such a database is not
  // accepted.
  void MakeDatabase(bool objects = true) {
    stdfs::create_directories(c / "KEVOR" / "DATABASE" / "TEXTURES");
    if (objects) stdfs::create_directories(c / "KEVOR" / "DATABASE" / "OBJECTS");
  }
};

}  // namespace

TEST_F(DataRoot, NothingFoundGivesTheTemporaryFolder) {
  EXPECT_EQ(GetDatabasePath(), "C:\\Work\\KV3DTMP");
  EXPECT_TRUE(stdfs::is_directory(c / "Work" / "KV3DTMP"));
  // A KV3DTMP folder left by the first call is neither found as a database nor remembered in the
  // ini file.
  EXPECT_EQ(GetDatabasePath(), "C:\\Work\\KV3DTMP");  // it exists now: still the result
  EXPECT_FALSE(stdfs::exists(ini));

  MakeDatabase(false);  // TEXTURES only is not enough
  EXPECT_EQ(GetDatabasePath(), "C:\\Work\\KV3DTMP");
  EXPECT_FALSE(stdfs::exists(ini));
}

TEST_F(DataRoot, CompleteDatabaseBesideTheLibraryIsRememberedInTheIniFile) {
  MakeDatabase();
  EXPECT_EQ(GetDatabasePath(), "C:\\KEVOR\\DATABASE");
  // The remembered path is stored with a CRLF line end.
  EXPECT_EQ(Read(ini), "C:\\KEVOR\\DATABASE\r\n");
  // The next call decides from the ini file, wherever the library now is.
  winfs::SetModuleFolder("C:\\Other");
  EXPECT_EQ(GetDatabasePath(), "C:\\KEVOR\\DATABASE");
}

TEST_F(DataRoot, IniFileNamingAnExistingFolderWins) {
  stdfs::create_directories(base.path() / "d" / "Katalog");
  MakeDatabase();
  // Only the first line counts, and blanks around it are trimmed. A file that is used is left
  // untouched.
  Write(ini, "  D:\\Katalog  \r\nignored\r\n");
  EXPECT_EQ(GetDatabasePath(), "D:\\Katalog");
  EXPECT_EQ(Read(ini), "  D:\\Katalog  \r\nignored\r\n");
  Write(ini, "d:\\KATALOG");  // found without regard to case; the text is kept as written
  EXPECT_EQ(GetDatabasePath(), "d:\\KATALOG");
  Write(ini, "C:\\Work\\note.txt");  // a file counts too
  Write(c / "Work" / "note.txt", "x");
  EXPECT_EQ(GetDatabasePath(), "C:\\Work\\note.txt");
}

// An ini file whose first line names nothing existing is removed before the other sources are
// tried. When the library-side database is then found, the file is written anew.
TEST_F(DataRoot, IniFileNamingNothingIsDeleted) {
  struct {
    const char* content;
    bool database;
    const char* want;
  } cases[] = {
      {"D:\\Gone\r\n", false, "C:\\Work\\KV3DTMP"},
      {"D:\\Gone\r\n", true, "C:\\KEVOR\\DATABASE"},
      {"   \r\nD:\\Katalog", false, "C:\\Work\\KV3DTMP"},  // an empty first line names nothing
  };
  for (const auto& t : cases) {
    // The cases share one fixture, so the library-side database is rebuilt or removed for each of
    // them.
    stdfs::remove_all(c / "KEVOR");
    if (t.database) MakeDatabase();
    Write(ini, t.content);
    EXPECT_EQ(GetDatabasePath(), t.want) << t.content;
    if (t.database)
      EXPECT_EQ(Read(ini), "C:\\KEVOR\\DATABASE\r\n");
    else
      EXPECT_FALSE(stdfs::exists(ini)) << t.content;
  }
}

// An empty ini file is skipped but not removed. It is overwritten once a database is found.
TEST_F(DataRoot, EmptyIniFileIsNeitherReadNorDeleted) {
  Write(ini, "");
  EXPECT_EQ(GetDatabasePath(), "C:\\Work\\KV3DTMP");
  EXPECT_TRUE(stdfs::exists(ini));
  MakeDatabase();
  EXPECT_EQ(GetDatabasePath(), "C:\\KEVOR\\DATABASE");
  EXPECT_EQ(Read(ini), "C:\\KEVOR\\DATABASE\r\n");
}

TEST_F(DataRoot, EmptyAppPathGivesTheRelativeName) {
  AppPath.clear();
  stdfs::path before = stdfs::current_path();
  stdfs::current_path(c / "Work");
  std::string got = GetDatabasePath();
  bool made = stdfs::is_directory(c / "Work" / "KV3DTMP");
  // The working directory is restored before the checks, so later tests do not run inside c/Work.
  stdfs::current_path(before);
  EXPECT_EQ(got, "KV3DTMP");
  EXPECT_TRUE(made);
}

// GetSystemDir keeps the configured folder unless only its sibling with suffix 32 holds a
// non-empty user32.dll. The file name is matched without regard to case.
TEST_F(DataRoot, SystemFolderTakesTheSiblingWithSuffix32WhenOnlyItHoldsUser32) {
  winfs::SetSystemDirectory("C:\\WINDOWS\\SYSTEM");
  EXPECT_EQ(GetSystemDir(), "C:\\WINDOWS\\SYSTEM");
  Write(c / "WINDOWS" / "SYSTEM32" / "user32.dll", "MZ");
  EXPECT_EQ(GetSystemDir(), "C:\\WINDOWS\\SYSTEM32");
  Write(c / "WINDOWS" / "SYSTEM" / "USER32.DLL", "");  // empty counts as missing
  EXPECT_EQ(GetSystemDir(), "C:\\WINDOWS\\SYSTEM32");
  Write(c / "WINDOWS" / "SYSTEM" / "USER32.DLL", "MZ");
  EXPECT_EQ(GetSystemDir(), "C:\\WINDOWS\\SYSTEM");
}
