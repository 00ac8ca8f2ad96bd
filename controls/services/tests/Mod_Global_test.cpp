/*
 * Unit tests for the Mod_Global helpers: number parsing, unique ID layout, string and path
 * conversions, directory creation and the per-thread library settings. Tests that change shared
 * state, such as the today source, UniqueIDCounter, LanguageCode or AppPath, set it back before
 * they end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <thread>

#include "controls/services/Mod_Global.h"
#include "platform/automation/Error.h"
#include "platform/fs/Files.h"
#include "platform/fs/Folders.h"
#include "platform/fs/Paths.h"

using namespace kevor::Mod_Global;
namespace stdfs = std::filesystem;

// StrToDouble reads only the leading number. A point is taken as the decimal mark before a comma,
// so "1.234,5" gives 1.234. Blanks and tabs inside the number are skipped, so "3 E 2" gives 300,
// but a carriage return ends it. &H and &O give hex and octal, D works like E, a dangling exponent
// is ignored, and underflow gives 0.
TEST(StrToDouble, LeadingNumberWithCommaOrPoint) {
  struct {
    const char* in;
    double want;
  } cases[] = {
      {"12,5", 12.5},     {"1.234,5", 1.234},  {"1,5,7", 1.5},  {" 1 2", 12},      {"abc", 0},
      {"&H10", 16},       {"&h1F", 31},        {"&O17", 15},    {"&Hx", 0},        {"&X1", 0},
      {"", 0},            {"-3.5cm", -3.5},    {"+ 2", 2},      {"\t\n7", 7},      {".5", 0.5},
      {"5.", 5},          {"-", 0},            {".", 0},        {"--5", 0},        {"1e3", 1000},
      {"1D2", 100},       {"2,5E-1", 0.25},    {"1e", 1},       {"1e+", 1},        {"3 E 2", 300},
      {"1e-400", 0},      {"0.000e999999999", 0}, {"12\r3", 12}, {"1,5e1x", 15},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToDouble(c.in), c.want) << c.in;
}

// Overflow is raised as an automation::Error with kErrOverflow instead of giving infinity, and a
// hex string too long for a double counts as overflow too.
TEST(StrToDouble, BeyondTheDoubleRangeIsAnOverflowError) {
  for (const char* in : {"1e309", "-9e999", "1e999999999999999", "&H" "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
                          "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
                          "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}) {
    try {
      StrToDouble(in);
      ADD_FAILURE() << in;
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.number(), automation::kErrOverflow) << in;
    }
  }
}

namespace {
// A fixed today makes the date part of the ID predictable: 13 December 2026 becomes "13122026".
CivilDate Dec13() { return {13, 12, 2026}; }
}  // namespace

// The ID is 24 characters: the counter as 8 hex digits, then DDMMYYYY, then 8 hex random digits.
// The counter is incremented before use, so a value of 0 gives "00000001".
TEST(CreateUniqueID, CounterDateAndRandomDigits) {
  SetTodaySource(Dec13);
  UniqueIDCounter = 0;
  std::string first = CreateUniqueID();
  ASSERT_EQ(first.size(), 24u);
  EXPECT_EQ(first.substr(0, 16), "0000000113122026");
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF", 16), std::string::npos);
  EXPECT_EQ(CreateUniqueID().substr(0, 8), "00000002");

  // The counter wraps in 32 bits and skips 0 after -1.
  struct {
    int32_t before;
    const char* part;
  } wraps[] = {{0x7FFFFFFE, "7FFFFFFF"}, {0x7FFFFFFF, "80000000"}, {-2, "FFFFFFFF"}, {-1, "00000001"}};
  for (const auto& w : wraps) {
    UniqueIDCounter = w.before;
    EXPECT_EQ(CreateUniqueID().substr(0, 8), w.part) << w.before;
  }

  // Two runs on one day restart the counter: only the random part tells them apart.
  std::set<std::string> tails;
  for (int i = 0; i < 200; ++i) tails.insert(CreateUniqueID().substr(16));
  // Out of 200 random tails, more than 195 must be distinct, which allows a few chance collisions.
  EXPECT_GT(tails.size(), 195u);
  SetTodaySource(nullptr);
  UniqueIDCounter = 0;
}

// The table fixes the edge cases of each helper. ProperCase keeps "und" and "mit" lowercase
// between words but not as the last word. URLToPath decodes %XX only where both hex digits have
// the same case, and leaves %41 as it is. StripNull cuts at the first NUL unless it is at position
// 0. PathFolder keeps a drive root and returns the first character when there is no separator.
TEST(TextHelpers, TableOfCases) {
  struct {
    std::string (*fn)(std::string_view);
    const char* name;
    std::string in;
    std::string want;
  } cases[] = {
      {ProperCase, "ProperCase", "HAUS UND GARTEN", "Haus und Garten"},
      {ProperCase, "ProperCase", "tisch mit stuhl", "Tisch mit Stuhl"},
      {ProperCase, "ProperCase", "haus und", "Haus Und"},
      {ProperCase, "ProperCase", "a-b c", "A-b C"},
      {ProperCase, "ProperCase", "", ""},
      {ProperCase, "ProperCase", "ÄPFEL ÜBER öfen", "Äpfel Über Öfen"},
      {ProperCase, "ProperCase", "x  und y ", "X  und Y "},
      {ProperCase, "ProperCase", "a UND b MIT c", "A und B mit C"},
      {AddBackslash, "AddBackslash", "", ""},
      {AddBackslash, "AddBackslash", "C:\\", "C:\\"},
      {AddBackslash, "AddBackslash", "C:\\x", "C:\\x\\"},
      {AddBackslash, "AddBackslash", "a/", "a/\\"},
      {AddSlash, "AddSlash", "", ""},
      {AddSlash, "AddSlash", "http://h/tom/", "http://h/tom/"},
      {AddSlash, "AddSlash", "http://h/tom", "http://h/tom/"},
      {PathToURL, "PathToURL", "\\Betten\\Schöne Möbel.dmo", "/Betten/Sch%F6ne%20M%F6bel.dmo"},
      {PathToURL, "PathToURL", "Ä", "Ä"},
      {PathToURL, "PathToURL", "Straße", "Stra%DFe"},
      {PathToURL, "PathToURL", "grün 100%", "gr%FCn%20100%"},
      {URLToPath, "URLToPath", "HTTP://host/a%20b/%FCber.emo", "host\\a b\\über.emo"},
      {URLToPath, "URLToPath", "https://h/x", "https:\\\\h\\x"},
      {URLToPath, "URLToPath", "%Fc", "%Fc"},
      {URLToPath, "URLToPath", "ftp://h/%c4%D6%dc%DF%e4", "h\\ÄÖÜßä"},
      {URLToPath, "URLToPath", "  http://x/  ", "http:\\\\x\\"},  // blanks before the prefix hide it
      {URLToPath, "URLToPath", "http://ftp://x", "ftp:\\\\x"},  // the blanks hide the second prefix
      {URLToPath, "URLToPath", "/a/%41", "\\a\\%41"},
      {StripNull, "StripNull", std::string("abc\0def", 7), "abc"},
      {StripNull, "StripNull", std::string("\0abc", 4), std::string("\0abc", 4)},
      {StripNull, "StripNull", "abc", "abc"},
      {StripNull, "StripNull", "", ""},
      {PathFolder, "PathFolder", "C:\\", "C:\\"},
      {PathFolder, "PathFolder", "abc/", "abc"},
      {PathFolder, "PathFolder", "C:\\file.emo", "C:"},
      {PathFolder, "PathFolder", "C:\\dir\\file.emo", "C:\\dir"},
      {PathFolder, "PathFolder", "http://host/dir/f.emo", "http://host/dir"},
      {PathFolder, "PathFolder", "abcd", "a"},
      {PathFolder, "PathFolder", "\\\\ab", "\\"},  // separators at 1 and 2 are not looked at
      {PathFolder, "PathFolder", "äö\\ü", "äö"},
      {PathFileName, "PathFileName", "http://h/d/f.thn", "f.thn"},
      {PathFileName, "PathFileName", "C:\\d\\", ""},
      {PathFileName, "PathFileName", "", ""},
      {PathFileName, "PathFileName", "name.x", "name.x"},
      {PathFileName, "PathFileName", "a/b\\Möbel.dmo", "Möbel.dmo"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.want) << c.name << "(" << c.in << ")";
  // A path longer than 32767 characters still splits at its last backslash.
  EXPECT_EQ(PathFolder(std::string(40000, 'a') + "\\b"), std::string(40000, 'a'));
}

TEST(CreateDirTree, CreatesEveryLevelBelowTheDriveRoot) {
  winfs::ScopedUserBase base;
  // Each level from the drive root down is created in turn.
  CreateDirTree("C:\\A\\B\\");  // the last step fails (it exists) and is ignored
  EXPECT_TRUE(stdfs::is_directory(base.path() / "c" / "A" / "B"));
  CreateDirTree("C:\\A\\B\\C");
  EXPECT_TRUE(stdfs::is_directory(base.path() / "c" / "A" / "B" / "C"));
  CreateDirTree("C:\\a\\b\\Neu");  // existing levels are found without regard to case
  EXPECT_TRUE(stdfs::is_directory(base.path() / "c" / "A" / "B" / "Neu"));
  // Empty and root-only paths have nothing to create and must simply return.
  CreateDirTree("");
  CreateDirTree("\\");
}

TEST(LibraryState, SettersOfThe3DControl) {
  winfs::ScopedUserBase base;
  winfs::SetModuleFolder("C:\\Prog\\KEVOR");
  EXPECT_EQ(LanguageCode, 0);
  EXPECT_EQ(AppPath, "");
  SetLanguage(1);
  EXPECT_EQ(LanguageCode, 1);
  // SetAppPath trims blanks, and an all-blank value falls back to the library's module folder.
  SetAppPath("  D:\\Work  ");
  EXPECT_EQ(AppPath, "D:\\Work");
  SetAppPath("   ");
  EXPECT_EQ(AppPath, "C:\\Prog\\KEVOR");
  AppPath.clear();
  UseLibraryFolderAsAppPath();
  EXPECT_EQ(AppPath, "C:\\Prog\\KEVOR");
  SetZipControl(nullptr);
  EXPECT_EQ(ZipControl, nullptr);

  // Every thread has its own state, as loaded.
  std::thread([] {
    EXPECT_EQ(LanguageCode, 0);
    EXPECT_EQ(AppPath, "");
  }).join();
  SetLanguage(0);
  AppPath.clear();
}
