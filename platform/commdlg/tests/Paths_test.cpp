// Filter lists, pattern matching and the path arithmetic of the dialogs.
#include <gtest/gtest.h>

#include <string>

#include "platform/commdlg/Filters.h"
#include "platform/commdlg/WinPath.h"

namespace commdlg {
namespace {

using namespace std::string_literals;

// Checks the dialogs' filter parsing, wildcard matching and path splitting against tables of
// inputs and expected results. Filters are NUL-separated name and pattern pairs, and patterns
// within one entry are separated by semicolons. Paths may use either separator, and offsets are
// counted in bytes.
TEST(Filters, ParseStopsAtAnEmptyElementOrTheEnd) {
  // The cases use std::string literals with the s suffix so that the embedded NULs stay part of
  // the text; a plain const char* would end at the first NUL.
  struct Case {
    std::string text;
    size_t count;
  } cases[] = {
      {"A\0*.a\0"s, 1},         {"A\0*.a"s, 1},        {"A\0*.a\0\0B\0*.b\0"s, 1}, {"\0"s, 0},
      {""s, 0},                 {"A\0 ; \0B\0*.b"s, 1}, {"A\0*.a\0B"s, 1},          {"|\0*.*\0"s, 1},
  };
  // A text holding NULs prints badly, so the failure message gives the case's length to tell the
  // cases apart.
  for (const auto& c : cases) EXPECT_EQ(ParseFilter(c.text).size(), c.count) << c.text.size();
  // Spaces around the patterns are trimmed, empty pieces from ";;" or a trailing ";" are dropped,
  // and the case is kept as written.
  EXPECT_EQ(SplitPatterns(" *.bmp ;;*.JPG;"), (std::vector<std::string>{"*.bmp", "*.JPG"}));
}

TEST(Filters, PatternsMatchWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"HAUS.ZUV", "*.zuv", true},  {"haus.zuv.bak", "*.zuv", false}, {"a.bmp", "?.bmp", true},
      {"ab.bmp", "?.bmp", false},   {"README", "*.*", true},          {"Größe.txt", "GRÖSSE.TXT", false},
      {"Größe.txt", "GRÖßE.TXT", true}, {"x", "*", true},             {"abcabd", "*ab?", true},
      {"aaaa", "*a*a*a*a*a", false},
  };
  // The two Größe cases show that case is folded one character at a time: ö matches Ö, but ß never
  // matches SS.
  for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
  EXPECT_TRUE(MatchesAny("x.y", {})) << "no patterns: everything";
  // There is no 'b' in the name, so the answer is false; the test also needs the 2000 stars to
  // finish in reasonable time.
  EXPECT_TRUE(MatchesPattern(std::string(5000, 'a'), std::string(2000, '*') + "b") == false);
}

TEST(WinPath, FoldersNamesAndExtensions) {
  struct Case {
    const char* path;
    const char* parent;
    size_t name, ext;
  } cases[] = {
      {"C:\\A\\b.txt", "C:\\A", 5, 7}, {"C:\\b", "C:\\", 3, 4},       {"C:\\", "C:\\", 3, 3},
      {"C:", "C:\\", 2, 2},             {"C:x.y", "C:\\", 2, 4},      {"/home/a.b/c", "/home/a.b", 10, 11},
      {"\\", "\\", 1, 1},               {"C:\\A\\B\\\\", "C:\\A", 8, 8},
  };
  // NameOffset and ExtensionOffset point after the last separator and after the dot. When there is
  // none, they equal the length: for "C:\\A\\b.txt" they are 5 and 7. Trailing separators give 8
  // and 8 for "C:\\A\\B\\\\", whose parent is "C:\\A".
  for (const auto& c : cases) {
    EXPECT_EQ(ParentFolder(c.path), c.parent) << c.path;
    EXPECT_EQ(NameOffset(c.path), c.name) << c.path;
    EXPECT_EQ(ExtensionOffset(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(CombinePath("C:\\A", "b"), "C:\\A\\b");
  EXPECT_EQ(CombinePath("C:\\", "b"), "C:\\b");
  // A second path with a drive or a leading slash replaces the first instead of being appended.
  EXPECT_EQ(CombinePath("C:\\A", "D:\\b"), "D:\\b");
  EXPECT_EQ(CombinePath("C:\\A", "/tmp"), "/tmp");
}

}  // namespace
}  // namespace commdlg
