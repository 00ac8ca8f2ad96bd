/*
 * Tests how Windows path texts map to Linux paths and back, the lookup without regard to case, and
 * the file and folder calls that take Windows names. It also covers ANSI text files and the
 * setting folders. Each test makes a ScopedUserBase first, so C: and D: map to its c and d
 * folders. Z: and rooted names without a drive map to the Linux root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/fs/Files.h"
#include "platform/fs/tests/FsTestFiles.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"
#include "platform/fs/TextFile.h"

namespace stdfs = std::filesystem;
using namespace winfs;
using fstest::Slurp;
using fstest::Touch;

// ".." never climbs above the drive's folder, so C:\..\..\etc gives c/etc. Repeated and trailing
// separators are dropped. A name without a drive stays relative, and an empty text stays empty.
TEST(Paths, MapsWindowsTextsToLinux) {
  ScopedUserBase base;
  const stdfs::path c = base.path() / "c";
  struct {
    const char* win;
    stdfs::path linux;
  } cases[] = {
      {"C:\\A\\B", c / "A" / "B"},
      {"c:/A/B/", c / "A" / "B"},
      {"C:\\A\\\\B", c / "A" / "B"},
      {"C:", c},
      {"C:\\", c},
      {"C:\\..\\..\\etc", c / "etc"},  // never above the drive's folder
      {"C:\\A\\.\\B\\..\\D", c / "A" / "D"},
      {"D:\\Katalog", base.path() / "d" / "Katalog"},
      {"Z:\\tmp\\x", "/tmp/x"},
      {"/tmp/x", "/tmp/x"},
      {"\\tmp\\x", "/tmp/x"},
      {"/../tmp", "/tmp"},
      {"KV3DTMP\\a.x", stdfs::path("KV3DTMP") / "a.x"},
      {"", ""},
  };
  for (const auto& t : cases) EXPECT_EQ(ToLinux(t.win), t.linux) << t.win;

  // A lowercase drive letter sets the drive, and E: names then map into the folder given.
  SetDriveRoot('e', base.path() / "elsewhere");
  EXPECT_EQ(ToLinux("E:\\q"), base.path() / "elsewhere" / "q");
}

TEST(Paths, LinuxPathsBackToWindowsTexts) {
  ScopedUserBase base;
  EXPECT_EQ(ToWindows(base.path() / "c" / "A" / "B"), "C:\\A\\B");
  // A drive's own folder comes back as its root, with the trailing backslash: "C:\".
  EXPECT_EQ(ToWindows(base.path() / "c"), "C:\\");
  EXPECT_EQ(ToWindows("/usr/lib/x.so"), "Z:\\usr\\lib\\x.so");
  EXPECT_EQ(ToWindows("rel/a"), "rel\\a");
  // A drive set inside another drive's folder: the deeper one names the path.
  SetDriveRoot('Q', base.path() / "c" / "deep");
  // Q's folder lies inside C's, and the deeper match names the path, so "Q:\f" comes back rather
  // than "C:\deep\f".
  EXPECT_EQ(ToWindows(base.path() / "c" / "deep" / "f"), "Q:\\f");
  // Spaces and non-ASCII letters survive the round trip unchanged.
  EXPECT_EQ(ToLinux(ToWindows(base.path() / "c" / "x y" / "ä")), base.path() / "c" / "x y" / "ä");
}

TEST(Paths, LookupWithoutRegardToCaseWhenTheExactNameIsAbsent) {
  ScopedUserBase base;
  const stdfs::path c = base.path() / "c";
  Touch(c / "Katalog" / "TEXTURES" / "Holz.BMP");
  Touch(c / "Katalog" / "TEXTURES" / "holz.thn");
  Touch(c / "Äpfel" / "x");

  // Each part is matched without regard to case only because no entry has the exact name; the real
  // names on disk come back.
  EXPECT_EQ(Resolve("c:\\katalog\\textures\\HOLZ.bmp"), c / "Katalog" / "TEXTURES" / "Holz.BMP");
  EXPECT_EQ(Resolve("C:\\KATALOG\\Textures\\HOLZ.THN"), c / "Katalog" / "TEXTURES" / "holz.thn");
  EXPECT_EQ(Resolve("C:\\äPFEL\\X"), c / "Äpfel" / "x");
  // Parts that match nothing keep their given names below the part that does.
  EXPECT_EQ(Resolve("C:\\katalog\\Neu\\a.txt"), c / "Katalog" / "Neu" / "a.txt");
  // An exact match wins over a folded one.
  Touch(c / "Katalog" / "TEXTURES" / "holz.bmp");
  // Once both holz.bmp and Holz.BMP exist, the exact name is taken over the folded match.
  EXPECT_EQ(Resolve("C:\\Katalog\\TEXTURES\\holz.bmp"), c / "Katalog" / "TEXTURES" / "holz.bmp");
  EXPECT_TRUE(FileExists("c:\\KATALOG\\textures\\holz.THN"));
}

TEST(Files, QueriesAndChanges) {
  ScopedUserBase base;
  const stdfs::path c = base.path() / "c";
  Touch(c / "d" / "f.txt", "12345");
  // The name is found without regard to case. A folder and a missing name both give nullopt, while
  // FileDateTime works for folders too.
  EXPECT_EQ(FileLen("C:\\D\\F.TXT"), 5);
  EXPECT_EQ(FileLen("C:\\d"), std::nullopt);
  EXPECT_EQ(FileLen("C:\\nothing"), std::nullopt);
  EXPECT_TRUE(FileDateTime("C:\\d").has_value());
  EXPECT_TRUE(FileDateTime("C:\\d\\f.txt").has_value());
  EXPECT_FALSE(FileDateTime("C:\\nothing").has_value());
  EXPECT_TRUE(FolderExists("C:\\D"));
  EXPECT_FALSE(FileExists("C:\\D"));
  EXPECT_TRUE(PathExists("C:\\D"));

  EXPECT_TRUE(MkDir("C:\\d\\sub"));
  EXPECT_FALSE(MkDir("C:\\d\\sub"));       // exists
  EXPECT_FALSE(MkDir("C:\\x\\y"));         // parent missing
  EXPECT_FALSE(Kill("C:\\d\\sub"));        // a folder is no file
  EXPECT_TRUE(RmDir("C:\\d\\sub"));
  EXPECT_TRUE(FileCopy("C:\\d\\f.txt", "C:\\d\\g.txt"));
  EXPECT_TRUE(Rename("C:\\d\\g.txt", "C:\\d\\h.txt"));
  EXPECT_EQ(ReadFileBytes("C:\\d\\h.txt"), "12345");
  // A limit of 4 bytes is below the file's 5, so the read gives nullopt rather than a cut-off
  // string.
  EXPECT_EQ(ReadFileBytes("C:\\d\\h.txt", 4), std::nullopt);
  EXPECT_EQ(ReadFileBytes("C:\\d"), std::nullopt);
  EXPECT_TRUE(Kill("C:\\d\\h.txt"));
  // The second Kill fails because the file is already gone.
  EXPECT_FALSE(Kill("C:\\d\\h.txt"));

  // Only f.txt is left: sub was removed, g.txt was renamed to h.txt, and h.txt was killed.
  std::vector<FolderEntry> list = ListFolder("C:\\d");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "f.txt");
  EXPECT_TRUE(ListFolder("C:\\none").empty());
}

TEST(Files, WritesReplaceWholeAndLeaveNoTemporaryFile) {
  ScopedUserBase base;
  const stdfs::path dir = base.path() / "c" / "w";
  stdfs::create_directories(dir);
  // The length-taking string constructor keeps the NUL byte, so all 3 bytes are written.
  ASSERT_TRUE(WriteFileBytes("C:\\w\\a.bin", std::string("\0\1\2", 3)));
  // A name differing only in case replaces the existing a.bin instead of making a second file. The
  // single entry counted next also shows that no temporary file stayed.
  ASSERT_TRUE(WriteFileBytes("C:\\W\\A.BIN", "new"));  // replaces the file of another case
  EXPECT_EQ(Slurp(dir / "a.bin"), "new");
  size_t n = 0;
  for (auto& e : stdfs::directory_iterator(dir)) ++n, (void)e;
  EXPECT_EQ(n, 1u);
  EXPECT_FALSE(WriteFileBytes("C:\\missing\\a.bin", "x"));
}

TEST(TextFiles, AnsiLinesReadAndWritten) {
  ScopedUserBase base;
  const stdfs::path c = base.path() / "c";
  // CR LF, LF and CR each end a line, and the last line needs no ending. Leading and trailing
  // spaces are kept, and the ANSI byte comes back as the UTF-8 letter shown below.
  Touch(c / "kv.ini", "  D:\\K\xE4talog  \r\nzwei\ndrei\rvier");
  auto lines = ReadTextLines("C:\\kv.ini");
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"  D:\\Kätalog  ", "zwei", "drei", "vier"}));
  EXPECT_EQ(ReadFirstLine("C:\\kv.ini"), "  D:\\Kätalog  ");
  Touch(c / "empty.ini", "");
  EXPECT_EQ(ReadFirstLine("C:\\empty.ini"), "");
  EXPECT_EQ(ReadFirstLine("C:\\none.ini"), std::nullopt);

  ASSERT_TRUE(WriteTextLines("C:\\out.ini", {"Z:\\Möbel"}));
  // The string is split after \xF6 because a hex escape would otherwise also take in 'b' and 'e',
  // which are hex digits.
  EXPECT_EQ(Slurp(c / "out.ini"), "Z:\\M\xF6" "bel\r\n");
}

TEST(Folders, PrivateSettingFoldersAndScopedBase) {
  ScopedUserBase outer;
  // The module folder set here belongs to the outer base. The inner base starts from C:\KEVOR, and
  // after it ends the outer settings return.
  SetModuleFolder("C:\\Prog");
  {
    ScopedUserBase base;
    EXPECT_EQ(UserBase(), base.path());
    EXPECT_EQ(GetSystemDirectory(), "C:\\WINDOWS\\SYSTEM32");
    EXPECT_EQ(ModuleFolder(), "C:\\KEVOR");
    // The system, module and config folders are made with mode 0700.
    for (auto p : {base.path() / "c" / "WINDOWS" / "SYSTEM32", base.path() / "c" / "KEVOR", ConfigFolder()}) {
      struct stat st {};
      ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    EXPECT_EQ(ConfigFolder().parent_path(), base.path());
    SetSystemDirectory("D:\\SYS");
    EXPECT_EQ(GetSystemDirectory(), "D:\\SYS");
    // Setting the system directory also creates its folder under the d drive folder.
    EXPECT_TRUE(stdfs::is_directory(base.path() / "d" / "SYS"));
  }
  EXPECT_EQ(UserBase(), outer.path());
  EXPECT_EQ(GetSystemDirectory(), "C:\\WINDOWS\\SYSTEM32");
  EXPECT_EQ(ModuleFolder(), "C:\\Prog");
}
